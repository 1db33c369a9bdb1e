// queue.js: requests reach the host in the order they are made; a request
// still waiting its turn is replaced by a newer one with the same key, as a
// host coalesces pointer moves (a drag, a colour picker dragged across its
// field). Pure: `perform` does the asking.

export function createQueue(perform) {
  let tail = Promise.resolve();
  let waiting = null;
  let unanswered = 0;

  function send(request, key) {
    if (key && waiting && waiting.key === key) {
      waiting.request = request;
      return waiting.promise;
    }
    const item = { key, request };
    unanswered += 1;
    item.promise = tail.then(() => {
      if (waiting === item) waiting = null;
      return perform(item.request);
    });
    waiting = key ? item : null;
    tail = item.promise
      .catch(() => null)
      .finally(() => {
        unanswered -= 1;
      });
    return item.promise;
  }

  // Settles when every request made so far has had its answer.
  const idle = () => tail;
  // Whether a request waits or is on its way.
  const busy = () => unanswered > 0;

  return { send, idle, busy };
}

// Questions whose answers only matter for the newest (what a press where
// the pointer hovers would pick, the box's picture): at most one on its
// way, and of those asked meanwhile only the newest follows it, or what
// `merge` makes of the one waiting and the newer. Apart from the queue, so
// that nothing the user does waits behind them. `show` hears each answer.
export function createLatest(perform, show, merge = (waiting, newer) => newer) {
  let busy = false;
  let next;
  async function ask(request) {
    if (busy) {
      next = next === undefined ? request : merge(next, request);
      return;
    }
    busy = true;
    try {
      show(await perform(request));
    } catch {
      /* the next question asks again */
    }
    busy = false;
    if (next !== undefined) {
      const request2 = next;
      next = undefined;
      await ask(request2);
    }
  }
  // forgets the question waiting, if any
  ask.drop = () => {
    next = undefined;
  };
  return ask;
}

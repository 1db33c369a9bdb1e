// queue.js: requests reach the host in the order they are made; a request
// still waiting its turn is replaced by a newer one with the same key, as a
// host coalesces pointer moves (a drag, a colour picker dragged across its
// field). Pure: `perform` does the asking.

export function createQueue(perform) {
  let tail = Promise.resolve();
  let waiting = null;

  function send(request, key) {
    if (key && waiting && waiting.key === key) {
      waiting.request = request;
      return waiting.promise;
    }
    const item = { key, request };
    item.promise = tail.then(() => {
      if (waiting === item) waiting = null;
      return perform(item.request);
    });
    waiting = key ? item : null;
    tail = item.promise.catch(() => null);
    return item.promise;
  }

  // Settles when every request made so far has had its answer.
  const idle = () => tail;

  return { send, idle };
}

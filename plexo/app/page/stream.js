// stream.js: the events of plexo for this tab, through the stream the tabs
// share (events-worker.js) where the browser has shared workers, else a
// stream of its own. Each server run has its own name (the `hello` event):
// a tab that hears another name knows plexo was started again, and reads
// its state afresh, since the new run numbers its events from 1.

export function connect({ after, server, onEvent, onStatus, onRestart }) {
  let last = after;
  let known = server;

  const hello = (data) => {
    const name = JSON.parse(data).server;
    if (known && name !== known) {
      known = name;
      last = 0;
      onRestart();
    } else {
      known = name;
    }
  };
  const event = (id, data) => {
    if (id && id <= last) return;
    if (id) last = id;
    onEvent(JSON.parse(data), id);
  };
  // the newest event the tab has, set anew after it reads the state afresh
  const stream = {
    setLast: (id) => {
      last = id;
    },
  };

  if (typeof SharedWorker === 'function') {
    const worker = new SharedWorker('/events-worker.js', { name: 'plexo-events' });
    worker.port.onmessage = ({ data: m }) => {
      if (m.kind === 'open') onStatus(true);
      else if (m.kind === 'lost') onStatus(false);
      else if (m.kind === 'hello') hello(m.data);
      else if (m.kind === 'event') event(m.id, m.data);
    };
    worker.port.start();
    worker.port.postMessage({ kind: 'start', after });
    addEventListener('pagehide', () => worker.port.postMessage({ kind: 'leave' }));
    return stream;
  }
  const source = new EventSource(`/api/events?after=${after}`);
  source.onopen = () => onStatus(true);
  source.onerror = () => onStatus(false);
  source.addEventListener('hello', (e) => hello(e.data));
  source.onmessage = (e) => event(Number(e.lastEventId), e.data);
  return stream;
}

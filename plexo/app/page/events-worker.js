// events-worker.js: one event stream from plexo shared by every tab of the
// page (a browser gives a server six connections, and each stream would
// hold one). Each tab's port hears every event; a tab that joins late
// asks for nothing old: it read the state itself.

const ports = new Set();
let source = null;

function open(after) {
  source = new EventSource(`/api/events?after=${after}`);
  const tell = (message) => {
    for (const port of ports) port.postMessage(message);
  };
  source.onopen = () => tell({ kind: 'open' });
  source.onerror = () => tell({ kind: 'lost' });
  source.addEventListener('hello', (e) => tell({ kind: 'hello', data: e.data }));
  source.onmessage = (e) => tell({ kind: 'event', id: Number(e.lastEventId), data: e.data });
}

self.onconnect = (connection) => {
  const port = connection.ports[0];
  ports.add(port);
  port.onmessage = (m) => {
    if (m.data && m.data.kind === 'start' && !source) open(m.data.after);
    if (m.data && m.data.kind === 'leave') ports.delete(port);
  };
  port.start();
  if (source && source.readyState === 1) port.postMessage({ kind: 'open' });
};

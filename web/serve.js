// A small static server for the web build: the page, its program and data (nothing else of the
// folder), with the right types and no caching (a rebuilt page is what the next load gets). Also serves the shipped level script
// at /levels/Levels.txt, so a check can point the game at this server and nothing else.
//   node serve.js DIR [--host 127.0.0.1] [--port 8090] [--levels FILE]
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

// What a player's browser loads, and what the checks add.
const PAGE = ['index.html', 'quembly.js', 'quembly.wasm', 'quembly.data'];
const TEST_PAGE = ['backends.html', 'web_backends_test.js', 'web_backends_test.wasm'];

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.json': 'application/json',
};

// With `testRoutes`, the answers the web backends' checks need: a small body, a missing page, a
// body past their cap and a server that never answers.
function testRoute(pathname, res) {
  switch (pathname) {
    case '/test/small': res.writeHead(200, { 'Content-Type': 'text/plain' }).end('hello'); return true;
    case '/test/missing': res.writeHead(404, { 'Content-Type': 'text/plain' }).end('no such thing'); return true;
    case '/test/big': res.writeHead(200, { 'Content-Type': 'text/plain' }).end('x'.repeat(5000)); return true;
    case '/test/silent': return true;  // the socket stays open until the client gives up
    default: return false;
  }
}

function serve({ dir, host = '127.0.0.1', port = 8090, levels = null, testRoutes = false }) {
  const root = path.resolve(dir);
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let url;
    try {
      url = new URL(req.url, 'http://localhost');
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (testRoutes && testRoute(url.pathname, res)) return;
    let file;
    const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
    if (levels && url.pathname === '/levels/Levels.txt') {
      file = levels;
    } else if (PAGE.includes(name) || (testRoutes && TEST_PAGE.includes(name))) {
      // The page's own files only: build-web/ holds the build's folders and the libraries too.
      file = path.join(root, name);
    } else {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        'Cache-Control': 'no-store',
      });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  // Closing ends the connections still open too (a silent answer's among them).
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  const close = server.close.bind(server);
  server.close = (cb) => {
    for (const s of sockets) s.destroy();
    return close(cb);
  };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const args = process.argv.slice(2);
  const opts = { dir: null };
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--host') opts.host = args[++i];
    else if (args[i] === '--port') opts.port = Number(args[++i]);
    else if (args[i] === '--levels') opts.levels = args[++i];
    else opts.dir = args[i];
  }
  if (!opts.dir || !Number.isInteger(opts.port) || opts.port < 0 || opts.port > 65535) {
    console.error('usage: node serve.js DIR [--host ADDR] [--port N] [--levels FILE]');
    process.exit(2);
  }
  serve(opts).then((server) => {
    const a = server.address();
    const shown = a.family === 'IPv6' ? `[${a.address}]` : a.address;
    console.log(`web: serving ${opts.dir} at http://${shown}:${a.port}/`);
  }, (err) => {
    console.error(`web: cannot serve on ${opts.host}:${opts.port}: ${err.message}`);
    process.exit(1);
  });
}

// A static file server for the built pages, on 127.0.0.1 only. make
// serve-web runs it; the browser tests start it on a free port.
//   node web/serve.mjs build-web/site [PORT]
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Resolves with the listening server; port 0 picks a free one.
export function serve(root, port = 0) {
  const base = resolve(root);
  const server = createServer((request, response) => {
    let file = '';
    let size = -1;
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
      file = normalize(join(base, path === '/' ? 'index.html' : path));
      // Nothing outside the folder, whatever the path says.
      if (file.startsWith(base + sep) && statSync(file).isFile()) size = statSync(file).size;
    } catch {
      size = -1;
    }
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405).end();
    } else if (size < 0) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    } else {
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Content-Length': size,
        'Cache-Control': 'no-cache',
      });
      if (request.method === 'HEAD') response.end();
      else createReadStream(file).pipe(response);
    }
  });
  return new Promise((ready, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => ready(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [root, port = '8000'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  try {
    if (!statSync(join(root, 'index.html')).isFile()) throw new Error();
  } catch {
    console.error(`serve.mjs: no index.html in ${root}; run make web first`);
    process.exit(2);
  }
  const server = await serve(root, Number(port));
  console.log(`Serving ${resolve(root)} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}

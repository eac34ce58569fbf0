// nginx as the web tests run it: one process of this user's (no master, no
// workers to switch to another user), with everything it writes in a
// folder of the test's own.
import { spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// Writes WORK/nginx.conf: what every run needs, then `http`, the rest of
// its http block (charsets, caches, the servers).
export function writeNginxConfig(work, http) {
  writeFileSync(
    join(work, 'nginx.conf'),
    `daemon off;
master_process off;
pid ${work}/nginx.pid;
error_log ${work}/error.log;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  client_body_temp_path ${work}/body;
  proxy_temp_path ${work}/proxy;
  fastcgi_temp_path ${work}/fastcgi;
  uwsgi_temp_path ${work}/uwsgi;
  scgi_temp_path ${work}/scgi;
${http}}
`,
  );
}

// Starts nginx with WORK/nginx.conf and waits until `url` answers; gives
// the function that stops it.
export async function startNginx(nginx, work, url) {
  const server = spawn(nginx, ['-p', work, '-c', join(work, 'nginx.conf')], { stdio: 'inherit' });
  const stop = async () => {
    const ended = new Promise((done) => server.once('exit', done));
    server.kill('SIGTERM');
    await ended;
  };
  for (let tries = 0; tries < 100; tries += 1) {
    try {
      if ((await fetch(url)).ok) {
        return stop;
      }
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 50));
  }
  await stop();
  throw new Error(`nginx did not start: ${readFileSync(join(work, 'error.log'), 'utf8')}`);
}

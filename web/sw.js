"use strict";
// The site's service worker. At the first visit it stores every file of the
// site; from then on each file comes from that copy at once, and is fetched
// again behind it when there is a network, so that a new version put on the
// host shows at the next load but one. VERSIONE changes with any file of the
// site, so a new version is also a new worker, which drops the old copies.
const VERSIONE = "{{VERSIONE}}";
const FILE = "{{FILE}}".split(" ");
// One copy per folder and version: a school may host other sites, or
// another copy of this one, on the same origin.
const PREFISSO = `quarvelo ${self.registration.scope} `;
const NOME = PREFISSO + VERSIONE;
const NOSTRI = new Set(FILE.map((file) => new URL(file, self.registration.scope).href));
// The folder's address and its index.html are one page, stored once, under
// the folder's address.
const INDICE = new URL("index.html", self.registration.scope).href;

self.addEventListener("install", (evento) => {
  // Revalidated, not reloaded: a file that the browser has just downloaded,
  // the page above all, costs a 304 instead of its bytes again.
  evento.waitUntil(
    caches
      .open(NOME)
      .then((cache) => cache.addAll(FILE.map((file) => new Request(file, { cache: "no-cache" }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (evento) => {
  evento.waitUntil(
    caches
      .keys()
      .then((nomi) => Promise.all(nomi.filter((n) => n.startsWith(PREFISSO) && n !== NOME).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (evento) => {
  const url = new URL(evento.request.url);
  const indirizzo = url.origin + url.pathname;
  const chiave = indirizzo === INDICE ? self.registration.scope : indirizzo;
  if (evento.request.method !== "GET" || !NOSTRI.has(chiave)) {
    return;
  }
  const cache = caches.open(NOME);
  const rete = fetch(chiave, { cache: "no-cache" }).then(async (risposta) => {
    if (risposta.ok) {
      await (await cache).put(chiave, risposta.clone());
    }
    return risposta;
  });
  const copia = cache.then((c) => c.match(chiave));
  evento.respondWith(copia.then((c) => c || rete));
  // With no network the copy is all there is; the failed fetch is no error.
  evento.waitUntil(rete.catch(() => {}));
});

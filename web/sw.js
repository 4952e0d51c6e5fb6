"use strict";
// The site's service worker. At the first visit it stores every file of the
// site that the host serves; from then on each stored file comes from that
// copy at once. A file counts only with the bytes of this version (IMPRONTE,
// each file's SHA-256): a copy that any other page of the origin wrote into
// the store is dropped, and the host asked again. VERSIONE changes with any
// file of the site, so a new version on the host is a new worker, which the
// browser finds at the next load and which drops the old copies.
const VERSIONE = "{{VERSIONE}}";
const IMPRONTE = {{IMPRONTE}};
// One copy per folder and version: a school may host other sites, or
// another copy of this one, on the same origin.
const PREFISSO = `quarvelo ${self.registration.scope} `;
const NOME = PREFISSO + VERSIONE;
const indirizzo = (file) => new URL(file, self.registration.scope).href;
const NOSTRI = new Map(Object.keys(IMPRONTE).map((file) => [indirizzo(file), IMPRONTE[file]]));
// The folder's address and its index.html are one page, stored once, under
// the folder's address.
const PAGINA = indirizzo("./");
const INDICE = indirizzo("index.html");

// `risposta` if it holds the bytes of this version's file at `chiave`.
const vera = async (chiave, risposta) => {
  if (!risposta || !risposta.ok) {
    return null;
  }
  const impronta = new Uint8Array(await crypto.subtle.digest("SHA-256", await risposta.clone().arrayBuffer()));
  const esadecimale = Array.from(impronta, (b) => b.toString(16).padStart(2, "0")).join("");
  return esadecimale === NOSTRI.get(chiave) ? risposta : null;
};

// Revalidated, not reloaded: a file that the browser has just downloaded,
// the page above all, costs a 304 instead of its bytes again. A file the
// host lacks (a manifest that it will not serve, an icon left out) is
// done without; without the page there is nothing to use offline, and the
// copy begun is dropped, leaving nothing half made.
self.addEventListener("install", (evento) => {
  evento.waitUntil(
    caches
      .open(NOME)
      .then((cache) =>
        Promise.all(
          [...NOSTRI.keys()].map(async (chiave) => {
            const risposta = await vera(chiave, await fetch(chiave, { cache: "no-cache" }).catch(() => null));
            if (risposta) {
              await cache.put(chiave, risposta);
            } else if (chiave === PAGINA) {
              throw new Error(`${chiave} is not the page of this version`);
            }
          }),
        ),
      )
      .then(() => self.skipWaiting())
      .catch((errore) => caches.delete(NOME).then(() => Promise.reject(errore))),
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
  const chiave = url.origin + url.pathname === INDICE ? PAGINA : url.origin + url.pathname;
  if (evento.request.method !== "GET" || !NOSTRI.has(chiave)) {
    return;
  }
  evento.respondWith(
    caches.open(NOME).then(async (cache) => {
      const copia = await vera(chiave, await cache.match(chiave));
      if (copia) {
        return copia;
      }
      // Not stored, or not this version's: from the host, and stored if it is.
      await cache.delete(chiave);
      const risposta = await fetch(chiave, { cache: "no-cache" });
      if (await vera(chiave, risposta)) {
        await cache.put(chiave, risposta.clone());
      }
      return risposta;
    }),
  );
});

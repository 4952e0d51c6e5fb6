"use strict";
// Chromium: the page and the site as served. The site's files; the site
// (build/web/sito/, QUARVELO_SITO) served on the loopback as a school would
// host it, to Chromium in a persistent profile, as a student's browser
// keeps it: Chromium must find it installable, a first visit must send the
// page once, it must hold a whole dialogue online, with the server gone
// and on a network that has not answered yet, and a new version put on the
// server must show within two reloads. Then the page and the site served
// with their scripts held back, and a first screen that differs from what
// the program writes. All with no request off the site and nothing in the
// console.
const { before, after } = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const c = require("./comune.js");
const m = require("./motori.js");
const { servitore, sitoServito } = require("./servitore.js");
const { cartellaProvvisoria } = require("./provvisoria.js");
const { profili, aperti, nuovoContesto, sullaPaginaCambiata } = require("./chromium.js");
const { DOMANDA, INIZIO, chiede, dialogo, finisce, solo } = require("./modello.js");

const leggiDelSito = (nome) => fs.readFileSync(path.join(process.env.QUARVELO_SITO, nome));

// Changes `file` as a host's new version would; it must change.
function cambia(file, da, a) {
  const prima = fs.readFileSync(file, "utf8");
  fs.writeFileSync(file, prima.replace(da, a));
  assert.notEqual(fs.readFileSync(file, "utf8"), prima, `${file} did not change`);
}

// A file's SHA-256, as the worker knows it.
const impronta = (file) => crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex");

// A PNG's width and height, from its header.
function latiPng(byte) {
  assert.equal(byte.subarray(1, 4).toString("latin1"), "PNG");
  return `${byte.readUInt32BE(16)}x${byte.readUInt32BE(20)}`;
}

c.prova("the site's files: an Italian manifest with relative paths, icons of the sizes it declares", () => {
  const manifesto = JSON.parse(leggiDelSito("manifest.webmanifest"));
  assert.equal(manifesto.lang, "it");
  assert.equal(manifesto.name, "quarvelo");
  assert.ok(manifesto.description.length > 10);
  assert.equal(manifesto.start_url, "./");
  assert.equal(manifesto.scope, "./");
  assert.equal(manifesto.display, "standalone");
  assert.equal(manifesto.theme_color, "#111111");
  assert.equal(manifesto.background_color, "#111111");
  const lati = manifesto.icons.map((i) => i.sizes).sort();
  assert.deepEqual([...new Set(lati)], ["192x192", "512x512"]);
  assert.ok(manifesto.icons.some((i) => i.purpose === "maskable"), "no maskable icon");
  for (const icona of manifesto.icons) {
    assert.equal(latiPng(leggiDelSito(icona.src)), icona.sizes, icona.src);
  }
  assert.equal(latiPng(leggiDelSito("apple-touch-icon.png")), "180x180");
  // An .ico's directory: how many images, then 16 bytes for each.
  const ico = leggiDelSito("favicon.ico");
  const voci = Array.from({ length: ico.readUInt16LE(4) }, (_, i) => ico[6 + 16 * i] || 256);
  assert.deepEqual(voci.sort((a, b) => a - b), [16, 32, 48]);

  const indice = leggiDelSito("index.html").toString("utf8");
  assert.match(indice, /<link rel="manifest" href="manifest.webmanifest">/);
  assert.match(indice, /<link rel="apple-touch-icon" href="apple-touch-icon.png">/);
  const politica = indice.match(/http-equiv="Content-Security-Policy" content="([^"]+)"/)[1];
  assert.match(politica, /^default-src 'none'; /);
  for (const permesso of ["img-src 'self'", "manifest-src 'self'", "worker-src 'self'"]) {
    assert.ok(politica.includes(permesso), `the policy lacks ${permesso}: ${politica}`);
  }
  assert.doesNotMatch(politica, /https?:|\*|unsafe-inline/);
  // The worker knows every file of the site by its bytes' SHA-256, the page
  // once, as the folder's own address.
  const lavoratore = leggiDelSito("sw.js").toString("utf8");
  const impronte = JSON.parse(lavoratore.match(/IMPRONTE=(\{[^}]*\})/)[1]);
  const attese = {};
  for (const file of fs.readdirSync(process.env.QUARVELO_SITO).filter((f) => f !== "sw.js")) {
    attese[file === "index.html" ? "./" : file] = impronta(path.join(process.env.QUARVELO_SITO, file));
  }
  assert.deepEqual(impronte, attese);
  assert.match(lavoratore, /"[0-9a-f]{16}"/);
});

let persistente;
let profilo;

before(async () => {
  profilo = cartellaProvvisoria("quarvelo-chromium-");
  persistente = await chromium.launchPersistentContext(profilo, { ...m.opzioniChromium, viewport: { width: 1000, height: 800 } });
});

after(async () => {
  await persistente?.close();
  if (profilo) {
    fs.rmSync(profilo, { recursive: true, force: true });
  }
});

c.prova("the site: installable, a light first visit, a whole dialogue online and offline, a new version within two reloads", async () => {
  const base = aperti.sito.server.indirizzo;
  const pag = persistente.pages()[0] ?? (await persistente.newPage());
  const problemi = c.sorveglia(pag, (url) => url.startsWith(base), "warning");
  const d = m.guidaPlaywright(pag);
  await pag.goto(base);
  await c.pronta(d);
  await c.controllata(d);

  const cdp = await persistente.newCDPSession(pag);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const manifesto = await cdp.send("Page.getAppManifest");
  assert.equal(manifesto.url, `${base}manifest.webmanifest`);
  assert.deepEqual(manifesto.errors, []);
  for (const icona of ["/icona-192.png", "/icona-512.png", "/apple-touch-icon.png", "/favicon.ico"]) {
    assert.ok(aperti.sito.server.richieste.includes(icona), `${icona} was never fetched`);
  }
  c.primaVisitaLeggera(aperti.sito.server);

  await c.dialoghi[0].prova(d);
  await c.senzaRete(d, aperti.sito.server, () => pag.reload());
  // The folder's index.html is the same stored page.
  await pag.goto(`${base}index.html`);
  await c.pronta(d);

  // A new version on the host: a changed page, and so a new worker, which
  // knows the new page's bytes.
  const conosciuta = aperti.sito.cambiaPagina((testo) => {
    assert.ok(testo.includes("<h1>quarvelo</h1>"));
    return testo.replace("<h1>quarvelo</h1>", "<h1>quarvelo nuovo</h1>");
  });
  assert.ok(conosciuta, "the worker did not know the page's SHA-256");
  cambia(path.join(aperti.sito.cartella, "sw.js"), /"[0-9a-f]{16}"/, '"nuova"');
  await aperti.sito.server.avvia();
  let ricariche = 0;
  while ((await d.valuta("document.querySelector('h1').textContent")) !== "quarvelo nuovo") {
    assert.ok(ricariche < 2, "the new version did not show within two reloads");
    if (ricariche > 0) {
      // The copy is refreshed behind the load that showed the old page: a
      // student's next load comes seconds later, a test's at once.
      await c.attendi(d, "caches.match('./').then((r) => (r ? r.text() : '')).then((t) => String(t.includes('quarvelo nuovo')))", /^true$/);
    }
    await pag.reload();
    ricariche += 1;
  }
  await c.trascrizione(d, solo(INIZIO));
  // The old copy is gone; only the new version's is kept.
  await c.attendi(d, "caches.keys().then((nomi) => nomi.join(' | '))", /^quarvelo http:\/\/127\.0\.0\.1:\d+\/ nuova$/);
  // Chromium checks, behind the page, whether the site can be installed,
  // fetching the manifest's icon; in about one run of ten, around the
  // reloads and the server's stops above, it warns that the fetch failed.
  // What the check finds is held above (no installability error), and the
  // icons themselves in the site's files' test.
  const iconaMancata = /^console warning: Error while trying to use the following icon from the Manifest: .* \(Download error or resource isn't a valid image\)$/;
  assert.deepEqual(problemi.filter((p) => !iconaMancata.test(p)), []);
});

c.prova("the site: a return visit on a network that has not answered yet shows the stored page", async () => {
  // A server of its own: this one holds its answers back.
  const sito = sitoServito(process.env.QUARVELO_SITO);
  await sito.server.avvia();
  const contesto = await nuovoContesto(profili.scrivania);
  try {
    const base = sito.server.indirizzo;
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, (url) => url.startsWith(base), "warning");
    const d = m.guidaPlaywright(pag);
    await pag.goto(base);
    await c.pronta(d);
    await c.controllata(d);
    sito.server.trattieni();
    await pag
      .reload({ waitUntil: "commit", timeout: 15000 })
      .catch((e) => assert.fail(`the page waited for the network, which holds its answers: ${e.message}`));
    await c.pronta(d);
    // The page is the stored copy; the browser's check for a new worker,
    // behind it, is still waiting for the network.
    for (const limite = Date.now() + 10000; sito.server.inAttesa === 0; ) {
      assert.ok(Date.now() < limite, "the return visit asked the server nothing");
      await new Promise((r) => setTimeout(r, 50));
    }
    sito.server.rilascia();
    await c.dialoghi[0].prova(d);
    assert.deepEqual(problemi, []);
  } finally {
    sito.server.rilascia();
    await contesto.close();
    await sito.server.ferma();
    sito.rimuovi();
  }
});

// The page on a desk and the site on a phone, each served with its scripts
// held back; then Ricomincia starts afresh, from the program's own title.
for (const [nome, servito, profilo] of [
  ["the page", () => c.paginaServita(), "scrivania"],
  ["the site", () => sitoServito(process.env.QUARVELO_SITO), "telefono"],
]) {
  c.prova(`${nome}, its scripts held back: the first screen and the field work before them, then Ricomincia`, async () => {
    const { server, rimuovi } = servito();
    await server.avvia();
    const contesto = await nuovoContesto(profili[profilo]);
    try {
      const pag = await contesto.newPage();
      const problemi = c.sorveglia(pag, (url) => url.startsWith(server.indirizzo), "warning");
      const d = m.guidaPlaywright(pag);
      await c.primaDegliScript(d, server, () => pag.goto(server.indirizzo, { waitUntil: "commit" }));
      assert.deepEqual(problemi, []);
    } finally {
      await contesto.close();
      await server.ferma();
      rimuovi();
    }
  });
}

c.prova("a first screen that is not what the program writes gives way to what it writes", () =>
  sullaPaginaCambiata(
    (pagina) =>
      pagina
        .replace(`>${INIZIO}</div>`, `>${INIZIO.replace(DOMANDA, "scrivi qui:")}</div>`)
        .replace(`>${DOMANDA}</span>`, ">scrivi qui:</span>"),
    async (d) => {
      assert.equal(await c.trascrizione(d, finisce(chiede(DOMANDA))), INIZIO);
      assert.equal(await d.valuta("document.getElementById('richiesta').textContent"), DOMANDA);
      await c.riga(d, "uno");
      await c.riga(d, "uno due");
      await c.stato(d, c.FINITO);
      assert.equal(await d.valuta(c.TRASCRIZIONE), dialogo("uno", "uno due"));
    },
  ));

// A school hosts the site in a folder of its own, beside others: here two
// copies of two versions in two folders of one origin. Each works offline
// after one visit, and still does once the other has updated.
c.prova("the site in a folder, and two copies in two: each works offline after one visit, and after the other updates", async () => {
  const radice = cartellaProvvisoria("quarvelo-cartelle-");
  const lavoratore = (classe) => path.join(radice, classe, "sw.js");
  for (const classe of ["classe-a", "classe-b"]) {
    fs.cpSync(process.env.QUARVELO_SITO, path.join(radice, classe), { recursive: true });
  }
  cambia(lavoratore("classe-b"), /"[0-9a-f]{16}"/, '"seconda"');
  const server = new servitore(radice);
  await server.avvia();
  const contesto = await nuovoContesto(profili.scrivania);
  try {
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, (url) => url.startsWith(server.indirizzo), "warning");
    const d = m.guidaPlaywright(pag);
    const copie = () => d.valuta("caches.keys().then((nomi) => nomi.sort().join(' | '))");
    for (const classe of ["classe-a", "classe-b"]) {
      await pag.goto(`${server.indirizzo}${classe}/`);
      await c.pronta(d);
      await c.controllata(d);
    }
    // The second folder's new version: its worker takes over, and drops its
    // own old copy, and no other.
    cambia(lavoratore("classe-b"), '"seconda"', '"terza"');
    await pag.reload();
    await c.attendi(d, "caches.keys().then((nomi) => nomi.join(' | '))", /classe-b\/ terza/);
    await c.attendi(d, "caches.keys().then((nomi) => String(nomi.length))", /^2$/);
    assert.match(await copie(), /^quarvelo http:\/\/127\.0\.0\.1:\d+\/classe-a\/ [0-9a-f]{16} \| quarvelo http:\/\/127\.0\.0\.1:\d+\/classe-b\/ terza$/);
    await server.ferma();
    for (const classe of ["classe-a", "classe-b"]) {
      await pag.goto(`${server.indirizzo}${classe}/`);
      await c.trascrizione(d, solo(INIZIO));
      await c.dialoghi[0].prova(d);
    }
    assert.deepEqual(problemi, []);
  } finally {
    await contesto.close();
    await server.ferma().catch(() => {});
    fs.rmSync(radice, { recursive: true, force: true });
  }
});

// Runs `prova` on the site served from a copy that `prepara` has changed,
// opened in a fresh desk context; afterwards nothing may have gone off the
// site, or into the console but what `ammesso` allows.
async function sulSitoCambiato(prepara, prova, ammesso = /^$/) {
  const sito = sitoServito(process.env.QUARVELO_SITO);
  prepara(sito.cartella);
  await sito.server.avvia();
  const contesto = await nuovoContesto(profili.scrivania);
  try {
    const pag = await contesto.newPage();
    const problemi = c.sorveglia(pag, (url) => url.startsWith(sito.server.indirizzo), "warning");
    const d = m.guidaPlaywright(pag);
    await pag.goto(sito.server.indirizzo);
    await c.pronta(d);
    await prova(d, pag, sito.server);
    assert.deepEqual(problemi.filter((p) => !ammesso.test(p)), []);
  } finally {
    await contesto.close();
    await sito.server.ferma();
    sito.rimuovi();
  }
}

// The paths in each of the origin's stored copies.
const COPIE =
  "caches.keys().then((nomi) => Promise.all(nomi.map((n) => caches.open(n).then((c) => c.keys()))))" +
  ".then((copie) => copie.map((r) => r.map((x) => new URL(x.url).pathname).sort().join(' ')).join(' | '))";

c.prova("the site on a host that serves no manifest: after one visit it works offline, its copy holding the rest", () =>
  sulSitoCambiato(
    (cartella) => fs.rmSync(path.join(cartella, "manifest.webmanifest")),
    async (d, pag, server) => {
      await c.senzaRete(d, server, () => pag.reload());
      assert.equal(await d.valuta(COPIE), "/ /apple-touch-icon.png /favicon.ico /icona-192.png /icona-512.png");
    },
    // The browser's own word on the missing manifest.
    /manifest\.webmanifest|Manifest/,
  ));

c.prova("the site on a host that changes its page: it works online, and nothing is installed or left stored", () =>
  sulSitoCambiato(
    (cartella) => cambia(path.join(cartella, "index.html"), "<h1>quarvelo</h1>", "<h1>quarvelo</h1><!-- dall'host -->"),
    async (d, pag, server) => {
      // The worker's install asked for the page, and gave up.
      for (const limite = Date.now() + 15000; server.richieste.filter((p) => p === "/").length < 2; ) {
        assert.ok(Date.now() < limite, `the worker never asked for the page: ${server.richieste}`);
        await new Promise((r) => setTimeout(r, 50));
      }
      const resto = "navigator.serviceWorker.getRegistration().then((r) => caches.keys().then((n) => `${Boolean(r)} ${n.length}`))";
      await c.attendi(d, resto, /^false 0$/);
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(await d.valuta(resto), "false 0");
      await c.dialoghi[0].prova(d);
    },
  ));

c.prova("a page of the same origin that writes into the site's copy: the worker drops what it wrote, online and offline", () =>
  sulSitoCambiato(
    () => {},
    async (d, pag, server) => {
      await c.controllata(d);
      const falsa = () =>
        d.valuta(
          "caches.keys().then((n) => caches.open(n[0])).then((c) => " +
            "c.put('./', new Response('<p>pagina falsa</p>', { headers: { 'Content-Type': 'text/html' } })))",
        );
      await falsa();
      await pag.reload();
      await c.pronta(d);
      // From the host, and stored again.
      await c.attendi(d, "caches.match('./').then((r) => r.text()).then((t) => String(t.includes('<h1>quarvelo</h1>')))", /^true$/);
      await falsa();
      await server.ferma();
      await pag.reload().catch(() => {});
      // Chromium's own page that says there is no network.
      await pag.waitForURL(/^chrome-error:/);
      assert.doesNotMatch(await pag.evaluate(() => document.documentElement.textContent), /pagina falsa/);
    },
    // With no network and no true copy, the page cannot load.
    /ERR_FAILED|ERR_CONNECTION_REFUSED|Failed to load/,
  ));

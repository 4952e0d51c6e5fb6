// The site's page only. Served over https or from this machine, it stores
// itself for use with no network; anywhere else (opened from disk, plain
// http) a service worker cannot run, and the page simply works online.
// Registering costs the page's thread some milliseconds: it waits until the
// first screen is painted and the console set up (pagina.js).
dopoIlPrimoQuadro(() => {
  if ("serviceWorker" in navigator && window.isSecureContext && /^https?:$/.test(location.protocol)) {
    // The page's policy takes a script's address only from this policy,
    // which knows one: the worker's.
    const indirizzo = self.trustedTypes
      ? trustedTypes.createPolicy("quarvelo", { createScriptURL: () => "sw.js" }).createScriptURL("")
      : "sw.js";
    // Without the worker the page still works; there is nothing to tell the user.
    navigator.serviceWorker.register(indirizzo).catch(() => {});
  }
});

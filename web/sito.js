// The site's page only. Served over https or from this machine, it stores
// itself for use with no network; anywhere else (opened from disk, plain
// http) a service worker cannot run, and the page simply works online.
// Registering costs the page's thread some milliseconds: it waits until the
// first screen is painted and the console set up (pagina.js).
dopoIlPrimoQuadro(() => {
  if ("serviceWorker" in navigator && window.isSecureContext && /^https?:$/.test(location.protocol)) {
    // Without the worker the page still works; there is nothing to tell the user.
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
});

"use strict";
// What the browser tests count against the page: every console error or
// warning that a script of the page wrote, every uncaught error, every
// request off the page; and of the browser's own messages only those that
// say it refused or could not load what the page asked for.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { sorveglia } = require("./comune.js");

test("the page's own messages count; the browser's count only when they refuse the page", () => {
  const ascoltatori = {};
  const pag = { on: (evento, f) => (ascoltatori[evento] = f) };
  const problemi = sorveglia(pag, "file:///quarvelo.html", "warning");
  const messaggio = (type, text, args) => ({ type: () => type, text: () => text, args: () => args });
  for (const [type, text, args] of [
    ["error", "dalla pagina", ["dalla pagina"]],
    ["warning", "un avviso della pagina", ["un avviso della pagina"]],
    ["log", "una riga qualunque", ["una riga qualunque"]],
    ["error", "Unsafe attempt to load URL file:///quarvelo.html from frame with URL file:///quarvelo.html.", []],
    ["error", "Refused to execute inline event handler because it violates the following Content Security Policy", []],
    ["error", "Failed to load resource: net::ERR_FILE_NOT_FOUND", []],
  ]) {
    ascoltatori.console(messaggio(type, text, args));
  }
  ascoltatori.pageerror(new Error("non presa"));
  ascoltatori.request({ url: () => "https://altrove.invalid/" });
  ascoltatori.request({ url: () => "file:///quarvelo.html" });
  ascoltatori.request({ url: () => "data:,x" });
  assert.deepEqual(problemi, [
    "console error: dalla pagina",
    "console warning: un avviso della pagina",
    "console error: Refused to execute inline event handler because it violates the following Content Security Policy",
    "console error: Failed to load resource: net::ERR_FILE_NOT_FOUND",
    "page error: Error: non presa",
    "request: https://altrove.invalid/",
  ]);
});

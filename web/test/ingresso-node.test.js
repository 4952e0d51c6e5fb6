"use strict";
// The command-line build under node, its standard input left non-blocking
// by the caller and still empty when the program first reads it: the
// program must wait for the line, not fail. The line is written only once
// the program has read and found nothing (lettura-vuota.js tells), so the
// test takes that path on every run, however busy the machine.
const { test } = require("node:test");
const assert = require("node:assert");
const { spawn } = require("node:child_process");
const path = require("node:path");
const { INIZIO, DOMANDA, chiede, fine } = require("./modello.js");

const programma = process.env.QUARVELO_NODE_JS;

test("a non-blocking input with nothing in it yet is waited for", { timeout: 120000 }, async () => {
  const figlio = spawn(
    process.execPath,
    ["--require", path.join(__dirname, "lettura-vuota.js"), programma],
    { stdio: ["pipe", "pipe", "pipe", "pipe"] },
  );
  let uscita = "";
  let errori = "";
  figlio.stdout.on("data", (dati) => (uscita += dati));
  figlio.stderr.on("data", (dati) => (errori += dati));
  const fatto = new Promise((risolvi) => figlio.on("close", risolvi));
  const vuota = await new Promise((risolvi) => figlio.stdio[3].once("data", risolvi));
  assert.strictEqual(String(vuota), "EAGAIN\n");
  figlio.stdin.end("uno due tre\nuno\n");
  const stato = await fatto;
  assert.strictEqual(errori, "");
  assert.strictEqual(uscita, INIZIO + chiede(DOMANDA) + fine("uno due tre", "uno"));
  assert.strictEqual(stato, 0);
});

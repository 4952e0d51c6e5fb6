"use strict";
// The page tests' model of the program, held to the dialogues written out in
// full: the browser tests take their expected transcripts from it, so it is
// checked once here against the texts they used to spell out.
const { test } = require("node:test");
const assert = require("node:assert/strict");
const { dialogo, verdetto } = require("./modello.js");

const PRIMA = "la prima frase ha piu' parole:\t";
const SECONDA = "la seconda frase ha piu' parole:\t";
const PARI = "le due frasi hanno lo stesso numero di parole:\t";

test("whole transcripts, refusals included", () => {
  assert.equal(
    dialogo("il gatto dorme sul divano", "ciao mondo"),
    "QUARVELO\n\ninserisci la frase:\nil gatto dorme sul divano\n\ninserisci la frase:\nciao mondo\n\n\n" +
      `${PRIMA}5\n`,
  );
  assert.equal(
    dialogo("è".repeat(151), "è".repeat(150), "a b"),
    `QUARVELO\n\ninserisci la frase:\n${"è".repeat(151)}\n\ninserisci massimo 300 caratteri:\n` +
      `${"è".repeat(150)}\n\ninserisci la frase:\na b\n\n\n${SECONDA}2\n`,
  );
  assert.equal(dialogo("uno"), "QUARVELO\n\ninserisci la frase:\nuno\n\ninserisci la frase:\n");
});

test("verdicts, by the blank-counting rule", () => {
  for (const [prima, seconda, atteso] of [
    ["  uno ", " due", `${PRIMA}3`],
    ["uno", "a b", `${SECONDA}2`],
    ["a b c", "a", `${PRIMA}3`],
    ["uno", "uno due", `${SECONDA}2`],
    ["uno due", "uno", `${PRIMA}2`],
    ["uno due tre", "uno", `${PRIMA}3`],
    ["  il gatto dorme ", " ciao  ", `${PRIMA}5`],
    ["ab c  ", " x y z w", `${PARI}4`],
    ["uno due", "", `${PRIMA}2`],
    ["", "", `${PARI}1`],
  ]) {
    assert.equal(verdetto(prima, seconda), atteso, JSON.stringify([prima, seconda]));
  }
});

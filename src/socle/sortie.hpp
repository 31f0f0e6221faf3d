// Writing the statistics: the line builders that the dialogue and the report share.
//
// The common tools under every layer (socle/): the output buffer and its escapes (this
// header), the bar charts that draw a ranking (graphique.hpp), the text read as UTF-8 and
// its table of characters (utf8.hpp), the large tables taken straight from the system
// (memoire.hpp), the progress line on a terminal (progression.hpp), the one way threads are
// started (equipe.hpp), what every user of ICU shares (icu.hpp), records sorted in bounded
// memory (tri.hpp) and the web page's frame and pictures (page.hpp).  None of them knows a
// word, a text or an option.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The dialogue's sentences, or for scripts one row of tab-separated fields per entry.  On a
// terminal the report writes the sentences with every word and character in them escaped as
// the terminal must get them (Ajouter_mot); the dialogue and a report to a file or a pipe
// keep the text's bytes.
//
// Tsv_lisible is -t on a terminal: the rows of Tsv, with whatever in a field would act on the
// terminal escaped as Terminal escapes it.
// Json is --json: one JSON document, each word a string of it (Ajouter_chaine_json).
// Html is --html: one web page, each word a text of it (Ajouter_texte_html).
enum class Style { Texte, Tsv, Terminal, Tsv_lisible, Json, Html };

// Tab-separated rows, in a file or on a terminal.
inline bool En_colonnes(Style style)
{
    return style == Style::Tsv || style == Style::Tsv_lisible;
}

// Lines gathered and handed to stdout in large writes: one fwrite per line costs more than
// building the line.  `Ecrire` writes what is gathered; the owner calls it before the
// output must be seen (before input is awaited, before a clear).
struct Tampon {
    std::string texte;
};

void Ajouter(Tampon& tampon, std::string_view morceau);
void Ajouter_entier(Tampon& tampon, std::int64_t nombre);
// So many decimals (six unless said), exactly as printf's %f writes them.
void Ajouter_decimal(Tampon& tampon, double nombre, int decimales = 6);
// A field of a tab-separated row: backslash, tab, line feed and carriage return escaped, so
// that a word holding a tab or a line feed stays in its column and on its row.
void Ajouter_champ(Tampon& tampon, std::string_view champ);
// A character, a code point or a byte of a broken sequence as utf8.hpp keys them, as a
// terminal may show it: whole when valid and harmless, escaped (\n, \xHH, \u00HH, \u202E)
// when it would act on the terminal (a control, a bidirectional control that would turn the
// rest of the line around) or is no character; in a tab-separated field, \ is escaped too.
void Ajouter_caractere_utf8(Tampon& tampon, std::uint32_t cle, Style style);
// Text as a terminal may show it: each character as above, each byte of a broken sequence
// as \xHH.
void Ajouter_lisible(Tampon& tampon, std::string_view texte, Style style = Style::Texte);
std::string Lisible(std::string_view texte);
// A word in a line of the style: raw in text, a field in TSV, made readable on a terminal, a
// string in JSON.
void Ajouter_mot(Tampon& tampon, std::string_view mot, Style style);

// A JSON string (RFC 8259) of `texte`, between quotes: `"` and `\` escaped, the controls as
// \n, \t, \r or \u00XX (DEL and the C1 controls too), U+2028, U+2029 and the bidirectional
// controls as \uXXXX, so that a document acts on no terminal; each byte of a broken UTF-8
// sequence as \udcXX, the lone surrogate U+DC00 + the byte (Python's surrogateescape), so
// that a reader gets the bytes back exactly.  A character key (utf8.hpp), alone, likewise.
void Ajouter_chaine_json(Tampon& tampon, std::string_view texte);
void Ajouter_caractere_json(Tampon& tampon, std::uint32_t cle);
// Text in a web page, between tags or in an attribute's quotes: `&`, `<`, `>`, `"` and `'`
// as entities, and whatever a terminal would get escaped (a control, a bidirectional
// control, a byte of a broken sequence) as Ajouter_caractere_utf8 escapes it, so that what a
// reader sees is what the text holds.  A character key (utf8.hpp), alone, likewise.
void Ajouter_texte_html(Tampon& tampon, std::string_view texte);
void Ajouter_caractere_html(Tampon& tampon, std::uint32_t cle);
// A member of the document after the first: a comma, a new line, its name and a colon.
void Ajouter_membre_json(Tampon& tampon, std::string_view nom);
// A number as JSON writes it: a NaN or an infinity (an empty text's mean) as null.
void Ajouter_decimal_json(Tampon& tampon, double nombre, int decimales = 6);

// Writes out what was gathered, on standard output or `flux`, once it passes a large block;
// `Ecrire` writes it all.  Both return false once the output has failed, so that a long
// listing can stop early.
bool Ecrire_si_plein(Tampon& tampon, std::FILE* flux = stdout);
bool Ecrire(Tampon& tampon, std::FILE* flux = stdout);

// A temporary file in $TMPDIR (or /tmp), made and unlinked at once, so that it goes with the
// process however it ends; null, with errno, when none can be made.
std::FILE* Fichier_temporaire();

// Copies the whole of `source`, from its start, to `destination`; false on a failure.
bool Recopier(std::FILE* source, std::FILE* destination);

// Whether what is written next to standard output can be taken back (Reprendre_la_sortie):
// it is a regular file, written at its own offset, and not the file open as `texte`.  Gives
// that offset, with what came before flushed.
bool Sortie_reprenable(int texte, long long& debut);
// Standard output cut back to `debut`, and written from there.
void Reprendre_la_sortie(long long debut);

// Flushes standard output and says how writing went, as an exit status: 0, or 1 once it has
// failed.  A reader that has gone (| head) is left unsaid, as other tools leave it; any other
// failure (a full disk) is said on standard error, since the output is incomplete.
int Fin_de_sortie();

/*
 * Defines the text constant that the header declares. The include is needed for linking: without
 * the earlier extern declaration, a const at namespace scope would be private to this file.
 */
#include "demo/ExplanatoryText.h"

namespace impaginatore::demo {

// Adjacent literals join into one, so a line of text ends only at \r\n, not where a literal does:
// the first line spans two. The view stays valid because literals last for the whole run.
const std::u32string_view kExplanatoryText =
    U"Questo progetto mostra che cosa sa fare la classe Impaginatore nella stampa di testi e "
    U"immagini semplici (ma anche complessi \r\n"
    U":-)), con poche righe di codice.\r\n"
    U"Il problema principale della stampa sono i margini, che la semplice istruzione di stampa "
    U"del linguaggio non gestisce.\r\n"
    U"\r\n"
    U"La classe permette di stampare in due modalità diverse:\r\n"
    U"\t- solo testo;\r\n"
    U"\t- solo un'immagine;\r\n"
    U"\t- testo e immagini insieme.\r\n"
    U"\r\n"
    U"Tutto esiste in doppia versione, per stampare sia sulle stampanti vere sia sugli oggetti "
    U"stampabili dello schermo (finestre e caselle per immagini).\r\n"
    U"Viene offerta anche la finestra di dialogo comune di stampa per scegliere la stampante, \r\n"
    U"e una funzione dice quanti caratteri verranno stampati su una pagina prima che inizi la "
    U"successiva, \r\n"
    U"utile per i piè di pagina e per le anteprime di stampa.\r\n";

}  // namespace impaginatore::demo

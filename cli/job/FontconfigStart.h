#pragma once

// fontconfig's configuration, loaded before Qt asks for it.

namespace impaginatore::cli {

// Makes the user's fontconfig configuration the current one, as FcInit would on Qt's first font
// lookup, but without FcInit's extra reading of fontconfig's folder of configuration templates
// (conf.avail): FcInit parses every file there only to be able to list them, applies none of
// them, and that parse is about a third of its time. The configuration loaded, its fonts and
// its rules are those FcInit loads. Call it before the first font is looked up. Where anything
// is out of the ordinary (FC_DEBUG set, a configuration that does not load, no cache folder),
// it leaves nothing in place and keeps back what fontconfig said meanwhile: FcInit then does
// the whole work later, with its own fallbacks, and says it once.
void StartFontconfig();

}  // namespace impaginatore::cli

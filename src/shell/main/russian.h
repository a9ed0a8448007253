#pragma once

namespace korvan {

// The program speaks Russian whatever the system's language: numbers are written the Russian
// way ("0,8"), and Qt's own texts (standard buttons, file dialogs, context menus) come from
// Qt's Russian translations (Debian's qt6-translations-l10n). Call once, after the
// application object exists. Returns false when Qt's translations are not installed; the
// program then runs with Qt's English texts.
bool UseRussian();

} // namespace korvan

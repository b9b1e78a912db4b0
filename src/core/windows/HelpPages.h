#pragma once
// The console's own manual: HTML pages in help/ko/ (Korean) and help/en/ (English)
// beside the program, with one style sheet, help/manual.css. The main window's two
// help actions name help files of their own; each stands for one page of the
// manual (the contents page and the GeoJSON page of the node and link tools).
// No window here: the help window and the tests use it.
#include <QString>
#include <QStringList>

namespace HelpPages {

// The help file names the main window's actions open.
inline constexpr char kUserManualFile[] = "Quorval_UserManual.chm";
inline constexpr char kGeoJsonHelpFile[] = "Quorval_Help.chm";

// The page (a file name inside a language folder) that a help file name stands
// for; a name that is already a page of the manual stands for itself; empty for
// any other name.
QString PageOf(const QString &helpFile);
// The folder of a language below help/: "en" for English (2), "ko" for any other.
QString LanguageFolder(int language);
// The file of `page` in `language` below the program folder `appPath` (with or
// without its closing "/").
QString PagePath(const QString &appPath, const QString &page, int language);
// The pages of the manual, the contents page first.
QStringList Pages();

} // namespace HelpPages

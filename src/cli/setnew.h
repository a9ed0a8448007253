#pragma once

#include <QStringList>
#include <QTextStream>

namespace korvan {

// korvan-cli's set and new: configuration files made and changed without the car.
//
//   set FILE ASSIGNMENT...        changes settings of FILE by name, with the value text show
//                                 prints. An assignment is a line of show as it is (module,
//                                 page, category, setting, value and optionally the state,
//                                 tab-separated) or
//                                 "Модуль/Страница/[Категория/]Настройка=значение". Every
//                                 assignment is checked before anything is written: an unknown or
//                                 ambiguous name, a value the setting cannot take or a setting the
//                                 file's lock flags lock refuses them all (exit 2); otherwise the
//                                 file is replaced with only the changed chunk lines different.
//   new --module M... [--board B] --out FILE
//                                 a file of the factory defaults of the modules
//                                 (FactoryImages); B is the main unit's board: A, B, C or the
//                                 board configuration byte
int RunSet(const QStringList &args, QTextStream &out, QTextStream &err);
int RunNew(const QStringList &args, QTextStream &out, QTextStream &err);

// A value field as show prints it back to the text: "\\", "\n", "\r", "\t" and "\xHH".
QString UnescapeField(const QString &field);

} // namespace korvan

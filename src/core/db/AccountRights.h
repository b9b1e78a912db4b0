#pragma once
// The rights the console's database account needs on its schema (README.md,
// "What it does not do"): read at start-up from the server's privilege tables, and the
// texts that name a missing one.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// The needed rights the account of `db` lacks on its schema (MariaDB), in the order
// of the list. Empty when none is missing, and when they cannot be read (*error):
// each feature then says so when the server refuses it.
QStringList MissingAccountRights(QSqlDatabase db, QSqlError *error = nullptr);
// Names every missing right of the data module's account with the features that
// need it in one box; true when none is missing. The console goes on either way.
bool CheckAccountRights();
// The text of a statement the server refused for a right the account lacks, naming
// that right (`assumed` when the server names none); empty for any other error.
QString RightMissingText(const QSqlError &error, const QString &assumed = QString());

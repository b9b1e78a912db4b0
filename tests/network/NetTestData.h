#pragma once
// The network tests' data files, found through the source folder the test support
// knows (not through the compiled-in path of the test's source, which a compile
// cache shared between clones may carry from another folder).
#include <QString>

#include "TestDb.h"

inline QString NetTestData(const QString &name)
{
    return TestDb::sourceDir() + QStringLiteral("/tests/network/data/") + name;
}

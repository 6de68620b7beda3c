#pragma once
// The programs the benchmark starts are built into its own folder.

#include <QCoreApplication>
#include <QString>

namespace bench {

inline QString besideBenchmark(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace bench

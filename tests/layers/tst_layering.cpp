// The layering the build declares, held against every #include of src/.
// Every header is found from src/ and a static library links whole, so a
// file could include a folder its library does not link and still build:
// this test is what stops it. The table is the build's own (src/'s
// CMakeLists.txt files, written out by the configure step): a file of
// folder F may include F's headers and those of the folders F's library
// links, nothing else. Above the table stand the layers: the core uses
// neither the windows nor pellar-ctl nor main(), pellar-ctl stands on the
// core alone, and no circle runs among the libraries.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// The library of each folder: core/<name>/ for a core folder, else the
// top folder of src/ (ui, ctl, app).
QString folderOf(const QString &path)
{
    const QStringList parts = path.split(u'/');
    if (parts.size() >= 3 && parts[0] == u"core")
        return parts[0] + u'/' + parts[1];
    return parts[0];
}

QString layerOf(const QString &folder)
{
    return folder.section(u'/', 0, 0);
}

// Which layers each layer may use besides itself, and the rule a line breaks
// when it reaches past them.
struct LayerRule {
    QStringList uses;
    QString rule;
};
const QMap<QString, LayerRule> LAYER_RULES{
    {"core", {{}, "the core stands alone: it never uses ui, ctl or app"}},
    {"ui", {{"core"}, "ui stands on the core: it never uses ctl or app"}},
    {"ctl", {{"core"}, "ctl stands on the core alone: it never uses ui or app"}},
    {"app", {{"core", "ui"}, "app wires ui to the core: it never uses ctl"}},
};
const QStringList LAYERS{"core", "ui", "ctl", "app"};

bool layerMayUse(const QString &from, const QString &to)
{
    return from == to || LAYER_RULES.value(from).uses.contains(to);
}

// The other system's half of a platform pair, which this build leaves out.
bool otherPlatform(const QString &path)
{
#ifdef Q_OS_WIN
    return path.endsWith(u"Posix.cpp");
#else
    return path.endsWith(u"Windows.cpp");
#endif
}

// The build's table: each target's sources (paths from src/) and the
// targets of src/ it links.
struct Table {
    QMap<QString, QStringList> sources;
    QMap<QString, QStringList> links;
    QStringList targets;

    static Table read(const QString &text)
    {
        Table table;
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() != 3)
                continue;
            if (!table.targets.contains(fields[0]))
                table.targets << fields[0];
            if (fields[1] == u"source")
                table.sources[fields[0]] << fields[2];
            else if (fields[1] == u"links")
                table.links[fields[0]] << fields[2];
        }
        return table;
    }

    QStringList targetsBuilding(const QString &path) const
    {
        QStringList found;
        for (const QString &target : targets)
            if (sources.value(target).contains(path))
                found << target;
        return found;
    }

    // The folders a target is made of: those of its sources, or for one made
    // of other libraries (pellar_core), theirs.
    QSet<QString> foldersOf(const QString &target) const
    {
        QSet<QString> folders;
        QSet<QString> seen;
        const std::function<void(const QString &)> collect = [&](const QString &name) {
            if (seen.contains(name))
                return;
            seen.insert(name);
            if (sources.contains(name)) {
                for (const QString &source : sources.value(name))
                    folders.insert(folderOf(source));
                return;
            }
            for (const QString &link : links.value(name))
                collect(link);
        };
        collect(target);
        return folders;
    }

    QSet<QString> foldersUsableBy(const QString &target) const
    {
        QSet<QString> folders = foldersOf(target);
        for (const QString &link : links.value(target))
            folders.unite(foldersOf(link));
        return folders;
    }
};

QString sortedText(const QSet<QString> &names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.isEmpty() ? QStringLiteral("nothing") : list.join(u", ");
}

QStringList sourceFiles(const QDir &root)
{
    QStringList files;
    for (const QString &layer : LAYERS) {
        QDirIterator it(root.filePath(layer), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

struct Include {
    int line;
    QString path;
};

QList<Include> includesOf(const QString &fileName)
{
    // (Not a raw string: moc reads this file, and its preprocessor takes the
    // '#' in one for a directive.)
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*[\"<]((?:core|ui|ctl|app)/[^\">]+)[\">]"));
    QList<Include> found;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QRegularExpressionMatch match = include.match(QString::fromUtf8(file.readLine()));
        if (match.hasMatch())
            found << Include{number, match.captured(1)};
    }
    return found;
}

// Every way the tree under ROOT (a src/ folder) and the table part; each
// problem names its file and line, or the libraries, and the rule.
QStringList problems(const QDir &root, const Table &table)
{
    QStringList found;
    const QStringList files = sourceFiles(root);

    // Every file is built, once, by a library of its own folder.
    for (const QString &file : files) {
        const QStringList building = table.targetsBuilding(file);
        if (building.isEmpty() && !otherPlatform(file))
            found << QStringLiteral("src/%1: no library lists it among its sources").arg(file);
        if (building.size() > 1)
            found << QStringLiteral("src/%1: listed by %2; a file belongs to one library").arg(file, building.join(u", "));
    }
    for (const QString &target : table.targets) {
        const QSet<QString> folders = table.foldersOf(target);
        if (table.sources.contains(target) && folders.size() > 1)
            found << QStringLiteral("%1 lists sources of %2; a library is one folder's").arg(target, sortedText(folders));
    }

    // What each library links keeps to the layers, and every core folder it
    // names is one it uses.
    QMap<QString, QSet<QString>> usedBy; // target -> folders its files include
    for (const QString &file : files)
        for (const QString &target : table.targetsBuilding(file))
            for (const Include &include : includesOf(root.filePath(file)))
                usedBy[target].insert(folderOf(include.path));
    for (const QString &target : table.targets) {
        const QSet<QString> own = table.foldersOf(target);
        for (const QString &link : table.links.value(target)) {
            const QSet<QString> linked = table.foldersOf(link);
            for (const QString &from : own)
                for (const QString &to : linked)
                    if (!layerMayUse(layerOf(from), layerOf(to)))
                        found << QStringLiteral("%1 links %2 (%3): %4")
                                     .arg(target, link, to, LAYER_RULES.value(layerOf(from)).rule);
            // A core folder's link to another is its table row: one it does
            // not use would let a later include through unseen.
            const bool coreToCore = table.sources.contains(target) && table.sources.contains(link)
                && std::all_of(own.begin(), own.end(), [](const QString &f) { return layerOf(f) == u"core"; });
            if (coreToCore && !linked.intersects(usedBy.value(target)))
                found << QStringLiteral("%1 links %2, but no file of %3 includes one of %4")
                             .arg(target, link, sortedText(own), sortedText(linked));
        }
    }

    // No circle among the libraries: a static library may link one that
    // links it back, and the build would not say.
    QMap<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    const std::function<void(const QString &)> visit = [&](const QString &target) {
        state[target] = 1;
        path << target;
        for (const QString &link : table.links.value(target)) {
            if (state.value(link) == 1) {
                const QStringList circle = path.mid(path.indexOf(link)) << link;
                found << QStringLiteral("a circle of libraries: %1").arg(circle.join(QStringLiteral(" -> ")));
            } else if (state.value(link) == 0) {
                visit(link);
            }
        }
        path.removeLast();
        state[target] = 2;
    };
    for (const QString &target : table.targets)
        if (state.value(target) == 0)
            visit(target);

    // Every include line keeps to the layers and to its library's links.
    for (const QString &file : files) {
        const QString folder = folderOf(file);
        QStringList building = table.targetsBuilding(file);
        if (building.isEmpty()) // reported above; judged as its folder's
            for (const QString &target : table.targets)
                if (table.sources.contains(target) && table.foldersOf(target).contains(folder))
                    building << target;
        for (const Include &include : includesOf(root.filePath(file))) {
            const QString used = folderOf(include.path);
            if (used == folder)
                continue;
            const QString where = QStringLiteral("src/%1:%2: includes %3").arg(file).arg(include.line).arg(include.path);
            if (!layerMayUse(layerOf(folder), layerOf(used))) {
                found << QStringLiteral("%1: %2").arg(where, LAYER_RULES.value(layerOf(folder)).rule);
                continue;
            }
            for (const QString &target : building) {
                if (table.foldersUsableBy(target).contains(used))
                    continue;
                QSet<QString> linked;
                for (const QString &link : table.links.value(target))
                    linked.unite(table.foldersOf(link));
                found << QStringLiteral("%1: %2 may use only what %3 links (%4), not %5")
                             .arg(where, folder, target, sortedText(linked), used);
            }
        }
    }
    return found;
}

QString readText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using Files = QMap<QString, QString>;

} // namespace

class tst_Layering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The checks themselves, each on a tree of a few lines that breaks one
    // rule, and on trees that keep them.
    void rules_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");

        const QString twoCore = "pellar_core_a\tsource\tcore/a/A.cpp\n"
                                "pellar_core_b\tsource\tcore/b/B.h\n"
                                "pellar_core_b\tlinks\tpellar_core_a\n";
        QTest::newRow("own folder and linked folder")
            << Files{{"core/a/A.cpp", "#include \"core/a/A.h\"\n"}, {"core/b/B.h", "#include \"core/a/A.h\"\n"}}
            << twoCore << QStringList{};
        QTest::newRow("a folder its library does not link")
            << Files{{"core/a/A.cpp", "// the sender\n#include \"core/b/B.h\"\n"},
                     {"core/b/B.h", "#include \"core/a/A.h\"\n"}}
            << twoCore
            << QStringList{"src/core/a/A.cpp:2: includes core/b/B.h: core/a may use only what pellar_core_a links "
                           "(nothing), not core/b"};
        QTest::newRow("an angle-bracket include counts too")
            << Files{{"core/a/A.cpp", "#include <core/b/B.h>\n"}, {"core/b/B.h", "#include \"core/a/A.h\"\n"}}
            << twoCore << QStringList{"src/core/a/A.cpp:1: includes core/b/B.h: core/a may use only"};

        const QString coreOnUi = "pellar_core_a\tsource\tcore/a/A.cpp\n"
                                 "pellar_core_a\tlinks\tpellar_ui\n"
                                 "pellar_ui\tsource\tui/W.h\n";
        QTest::newRow("the core on the windows, even when linked")
            << Files{{"core/a/A.cpp", "#include \"ui/W.h\"\n"}, {"ui/W.h", ""}} << coreOnUi
            << QStringList{"pellar_core_a links pellar_ui (ui): the core stands alone",
                           "src/core/a/A.cpp:1: includes ui/W.h: the core stands alone"};

        QTest::newRow("pellar-ctl on the windows")
            << Files{{"ctl/C.cpp", "#include \"ui/dialog/W.h\"\n"}, {"ui/dialog/W.h", ""}}
            << "pellar_ctl\tsource\tctl/C.cpp\npellar_ui\tsource\tui/dialog/W.h\n"
            << QStringList{"src/ctl/C.cpp:1: includes ui/dialog/W.h: ctl stands on the core alone"};

        QTest::newRow("the windows on the whole core")
            << Files{{"ui/W.cpp", "#include \"core/a/A.h\"\n#include \"core/b/B.h\"\n"},
                     {"core/a/A.h", ""},
                     {"core/b/B.h", ""}}
            << "pellar_core_a\tsource\tcore/a/A.h\npellar_core_b\tsource\tcore/b/B.h\n"
               "pellar_core\tlinks\tpellar_core_a\npellar_core\tlinks\tpellar_core_b\n"
               "pellar_ui\tsource\tui/W.cpp\npellar_ui\tlinks\tpellar_core\n"
            << QStringList{};

        QTest::newRow("a circle")
            << Files{{"core/a/A.cpp", "#include \"core/b/B.h\"\n"}, {"core/b/B.h", "#include \"core/a/A.h\"\n"}}
            << twoCore + "pellar_core_a\tlinks\tpellar_core_b\n"
            << QStringList{"a circle of libraries: pellar_core_a -> pellar_core_b -> pellar_core_a"};

        QTest::newRow("a link no file uses")
            << Files{{"core/a/A.cpp", ""}, {"core/b/B.h", ""}} << twoCore
            << QStringList{"pellar_core_b links pellar_core_a, but no file of core/b includes one of core/a"};

        QTest::newRow("a file no library lists")
            << Files{{"core/a/A.cpp", ""}, {"core/a/New.cpp", "#include \"core/b/B.h\"\n"}, {"core/b/B.h", "#include \"core/a/A.h\"\n"}}
            << twoCore
            << QStringList{"src/core/a/New.cpp: no library lists it among its sources",
                           "src/core/a/New.cpp:1: includes core/b/B.h: core/a may use only"};

#ifdef Q_OS_WIN
        const QString otherSystems = "core/a/APosix.cpp";
#else
        const QString otherSystems = "core/a/AWindows.cpp";
#endif
        QTest::newRow("the other system's half of a pair")
            << Files{{"core/a/A.cpp", ""}, {otherSystems, ""}} << "pellar_core_a\tsource\tcore/a/A.cpp\n"
            << QStringList{};

        QTest::newRow("a library of two folders")
            << Files{{"core/a/A.cpp", ""}, {"core/b/B.cpp", ""}}
            << "pellar_core_a\tsource\tcore/a/A.cpp\npellar_core_a\tsource\tcore/b/B.cpp\n"
            << QStringList{"pellar_core_a lists sources of core/a, core/b; a library is one folder's"};
    }

    void rules()
    {
        QFETCH(Files, files);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(it.key()).path()));
            QFile file(root.filePath(it.key()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value().toUtf8());
        }

        const QStringList found = problems(QDir(root.path()), Table::read(table));
        QVERIFY2(found.size() == expected.size(), qPrintable(found.join(u'\n')));
        for (const QString &problem : expected)
            QVERIFY2(std::any_of(found.begin(), found.end(), [&](const QString &f) { return f.startsWith(problem); }),
                     qPrintable(QStringLiteral("expected %1\nfound:\n%2").arg(problem, found.join(u'\n'))));
    }

    // The real tree against the table its build declares.
    void tree()
    {
        const QString tableText = readText(QStringLiteral(PELLAR_LAYERS_FILE));
        QVERIFY2(!tableText.isEmpty(), "the configure step writes the table: " PELLAR_LAYERS_FILE);
        const Table table = Table::read(tableText);
        // The table knows the core's folders as libraries.
        QVERIFY(table.foldersOf(QStringLiteral("pellar_core")).size() > 1);

        const QStringList found = problems(QDir(QStringLiteral(PELLAR_SOURCE_DIR "/src")), table);
        QVERIFY2(found.isEmpty(), qPrintable(u'\n' + found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(tst_Layering)
#include "tst_layering.moc"

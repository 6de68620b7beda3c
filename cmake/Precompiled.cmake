# Precompiled headers. Most of a file's compile time went into parsing the
# same Qt and standard headers again for every file; each layer now parses
# them once. PELLAR_PRECOMPILE=OFF builds without them, which also shows an
# include a file forgot (the precompiled ones are there in every file).
option(PELLAR_PRECOMPILE "Precompile the Qt and standard headers most files include" ON)

set(PELLAR_PCH_STANDARD
    <algorithm> <array> <chrono> <cstddef> <cstdint> <cstring> <functional> <memory> <optional>
    <span> <stdexcept> <string> <string_view> <utility> <vector>)
set(PELLAR_PCH_CORE ${PELLAR_PCH_STANDARD} <QByteArray> <QDateTime> <QList> <QObject> <QString> <QStringList>)
set(PELLAR_PCH_WIDGETS ${PELLAR_PCH_CORE}
    <QAction> <QApplication> <QEvent> <QGuiApplication> <QLineEdit> <QMenu> <QPainter> <QPushButton> <QWidget>)
set(PELLAR_PCH_TEST <QDir> <QFile> <QProcess> <QRegularExpression> <QTemporaryDir> <QTest> <QTimer>)

# pellar_precompile(TARGET HEADERS...): TARGET parses HEADERS once.
function(pellar_precompile target)
    if(PELLAR_PRECOMPILE)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# pellar_reuse_precompiled(TARGET FROM): TARGET uses FROM's precompiled
# headers; the two must be compiled with the same flags. A library made of
# others (pellar_core) names the one that holds them in its
# PELLAR_PRECOMPILED_IN property.
function(pellar_reuse_precompiled target from)
    if(PELLAR_PRECOMPILE)
        get_target_property(holder ${from} PELLAR_PRECOMPILED_IN)
        if(holder)
            set(from ${holder})
        endif()
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()

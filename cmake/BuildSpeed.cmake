# What keeps the build short on a small machine: Qt's headers parsed once per target (or once
# for all the tests) instead of once per source file, and a faster linker for the many test
# executables. Off with -DMERIDOSA_PCH=OFF, for example to find a missing include.
option(MERIDOSA_PCH "Precompile Qt's headers" ON)

# The Qt headers most sources include. Kept short: a precompiled header is loaded by every
# source of its target, and a big one costs more to load than the few sources that use its
# rarer parts save.
set(MERIDOSA_PCH_CORE <QByteArray> <QList> <QObject> <QString> <QStringList> <QFile>
    <QJsonArray> <QJsonDocument> <QJsonObject> <functional> <memory> <vector>)
set(MERIDOSA_PCH_WIDGETS ${MERIDOSA_PCH_CORE} <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget>)

# meridosa_precompile(<target> CORE|WIDGETS|<headers...>): <target> precompiles those headers.
function(meridosa_precompile target)
    if(NOT MERIDOSA_PCH)
        return()
    endif()
    if(ARGN STREQUAL "CORE")
        set(headers ${MERIDOSA_PCH_CORE})
    elseif(ARGN STREQUAL "WIDGETS")
        set(headers ${MERIDOSA_PCH_WIDGETS})
    else()
        set(headers ${ARGN})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# meridosa_reuse_precompiled(<target> <from>): <target> uses the precompiled header of <from>
# (same compiler options, no header of its own to build). Its automoc file is left out: a test
# includes its own .moc, so that file is empty, and loading the header for it costs seconds.
function(meridosa_reuse_precompiled target from)
    if(MERIDOSA_PCH)
        target_precompile_headers(${target} REUSE_FROM ${from})
        set_source_files_properties(
            ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

# The tests are many executables that each link the program's libraries with their debug
# information: lld (or gold) links them in a fraction of the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld MERIDOSA_HAVE_LLD)
check_linker_flag(CXX -fuse-ld=gold MERIDOSA_HAVE_GOLD)
if(MERIDOSA_HAVE_LLD)
    set(MERIDOSA_FAST_LINK -fuse-ld=lld)
elseif(MERIDOSA_HAVE_GOLD)
    set(MERIDOSA_FAST_LINK -fuse-ld=gold)
else()
    set(MERIDOSA_FAST_LINK)
endif()

# meridosa_fast_link(<target>): <target> (a test or a benchmark) links with the faster linker.
function(meridosa_fast_link target)
    target_link_options(${target} PRIVATE ${MERIDOSA_FAST_LINK})
endfunction()

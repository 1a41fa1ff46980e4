#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <utility>

#include "paper/Paper.h"

// vkm260-sim --paper DIR: every receipt as DIR/receipt-NNNN.png, the one being printed
// rewritten as it grows. Files are written from the event loop a moment after the paper
// changed, never while the printer takes its input, so that its answers keep their pace.
class PaperFiles : public QObject {
    Q_OBJECT

public:
    // Numbers go on after the highest receipt already in the folder. Lives as long as the
    // paper.
    PaperFiles(PaperPrinter& paper, const QString& folder, QObject* parent = nullptr);
    ~PaperFiles() override;

    [[nodiscard]] static QString FileName(int number);
    // Writes what is not written yet (also at the end of the run).
    void WriteNow();

private:
    void Write(int number, const PaperRoll& roll);

    PaperPrinter& m_paper;
    QDir m_folder;
    QTimer m_timer;
    std::uint64_t m_written = 0;
    QList<std::pair<int, PaperRoll>> m_ended;
};

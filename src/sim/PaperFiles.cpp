#include "sim/PaperFiles.h"

#include <QRegularExpression>
#include <cstdio>

#include "sim/PaperImage.h"

PaperFiles::PaperFiles(PaperPrinter& paper, const QString& folder, QObject* parent)
    : QObject(parent), m_paper(paper), m_folder(folder) {
    int highest = 0;
    static const QRegularExpression kName(QStringLiteral("^receipt-(\\d+)\\.png$"));
    for (const QString& name : m_folder.entryList({QStringLiteral("receipt-*.png")}, QDir::Files)) {
        const QRegularExpressionMatch match = kName.match(name);
        if (match.hasMatch()) {
            highest = std::max(highest, match.captured(1).toInt());
        }
    }
    m_paper.SetReceiptNumber(highest + 1);
    m_written = m_paper.Changes();
    m_paper.OnReceiptEnded([this](int number, const PaperRoll& roll) {
        m_ended.append({number, roll});
    });
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &PaperFiles::WriteNow);
    m_timer.start();
}

PaperFiles::~PaperFiles() {
    WriteNow();
}

QString PaperFiles::FileName(int number) {
    return QStringLiteral("receipt-%1.png").arg(number, 4, 10, QLatin1Char('0'));
}

void PaperFiles::WriteNow() {
    for (const auto& [number, roll] : std::as_const(m_ended)) {
        Write(number, roll);
    }
    m_ended.clear();
    if (m_paper.Changes() != m_written) {
        m_written = m_paper.Changes();
        if (PaperPrinter::Printed(m_paper.Current())) {
            Write(m_paper.ReceiptNumber(), m_paper.Current());
        }
    }
}

void PaperFiles::Write(int number, const PaperRoll& roll) {
    QString error;
    const QString path = m_folder.filePath(FileName(number));
    if (!WritePaperPng(roll, path, &error)) {
        std::fprintf(stderr, "vkm260-sim: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(error));
    }
}

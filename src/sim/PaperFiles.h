#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "paper/Paper.h"
#include "paper/PaperPng.h"

// vkm260-sim --paper DIR: every receipt as DIR/receipt-NNNN.png, the one being printed
// rewritten as it grows.
//
// A receipt's number is taken when its file is first written, by creating the file: numbers go
// on after the highest in the folder, and two emulators on one folder never take the same one.
// Each receipt is written as it ends; paper with nothing printed on it is no receipt. The
// pictures are encoded and written on a thread of their own, so that the printer's answers keep
// their pace however long the receipt; the one being printed is rewritten at most as often as
// the writing leaves that thread idle nine tenths of the time. Only the rows printed since the
// last picture are handed to that thread and encoded: the rows above the cutter, which nothing
// changes any more, are encoded once.
class PaperFiles : public QObject {
    Q_OBJECT

public:
    // Whether receipts can be written in `folder` (created when missing); false with the reason.
    static bool CheckFolder(const QString& folder, QString* error);

    // Lives as long as the paper, or until Finish.
    PaperFiles(PaperPrinter& paper, const QString& folder, QObject* parent = nullptr);
    ~PaperFiles() override;

    [[nodiscard]] static QString FileName(int number);
    // Lays on paper what waits, writes every receipt not written yet (the one being printed too)
    // and returns once all are written. Nothing is written after it.
    void Finish();
    // Whether a receipt could not be written (each said on stderr).
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    // A picture to write: the receipt's rows below those the writer has fixed of it.
    struct Job {
        QString path;
        int receipt = 0;    // the paper's number of the receipt
        int firstRow = 0;   // the first row handed over: the rows the writer has fixed
        int fixedRows = 0;  // the rows fixed with this picture (all of them when it ended)
        int rows = 0;       // the receipt's rows
        std::vector<std::uint8_t> bits;  // rows firstRow to rows
        bool ended = false;
    };
    // The receipts that ended wait here at most this many at once; the printer waits for room.
    static constexpr std::size_t kMostEnded = 3;

    // Whether anything is printed on the receipt being printed.
    bool CurrentInked();
    static Job MakeJob(const QString& path, int receipt, const PaperRoll& roll, int firstRow,
                       int fixedRows);
    // Hands the receipt being printed to the writer, as far as it is laid.
    void QueueProgress(const QString& path);
    void Tick();
    void Ended(int receipt, const PaperRoll& roll);
    // The file of the paper's receipt `receipt`, its number taken on first use; empty when no
    // file can be created.
    QString PathOf(int receipt);
    void Run();
    void Write(const Job& job);

    PaperPrinter& m_paper;
    QDir m_folder;
    QTimer m_timer;
    int m_listener = 0;
    int m_nextNumber = 1;
    int m_currentReceipt = 0;  // the paper's receipt whose file is m_currentPath
    QString m_currentPath;
    int m_unwritable = 0;               // the paper's receipt whose file could not be created
    std::uint64_t m_queuedChanges = 0;  // the paper's change counter of the last picture queued
    int m_sentReceipt = 0;              // the receipt whose rows the writer was last handed
    int m_sentFixed = 0;                // the rows of it fixed with what it was handed
    int m_inkReceipt = 0;               // the paper's receipt that m_inked and m_inkSearched are of
    bool m_inked = false;               // whether ink was found on it
    int m_inkSearched = 0;              // the rows searched
    QElapsedTimer m_clock;
    bool m_finished = false;
    std::atomic<bool> m_failed = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_ended;        // receipts that ended, in order
    std::optional<Job> m_progress;  // the receipt being printed, as it last was
    bool m_busy = false;
    qint64 m_nextProgressAt = 0;  // on m_clock
    bool m_stop = false;
    QString m_lastFailed;  // the writing thread's last file that could not be written
    std::unique_ptr<PaperPngEncoder> m_encoder;  // the writing thread's, of m_encoderReceipt
    int m_encoderReceipt = 0;
    std::thread m_thread;
};

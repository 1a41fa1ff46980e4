#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "core/AppState.h"

// Why a print job could not be handed to the print system.
enum class PrintFailure {
    None,
    NoServer,   // the print system (cupsd) cannot be reached
    NoQueue,    // no queue of that name
    Paused,     // the queue is stopped: jobs would wait in it for ever
    Rejecting,  // the queue does not accept jobs
    Failed,     // the print system refused or lost the job
};

struct PrintResult {
    PrintFailure failure = PrintFailure::None;
    QString detail;  // the print system's own words, for the message

    [[nodiscard]] bool Ok() const { return failure == PrintFailure::None; }
};

// The system's print queues: what the interface dialog lists and what the driver link prints
// on. Tests put a fake in place of the print system.
class PrintQueues {
public:
    virtual ~PrintQueues() = default;

    // Every queue, in the print system's order; empty with `error` set when it cannot be asked.
    [[nodiscard]] virtual std::vector<SystemPrinter> List(QString* error) = 0;

    // One raw job on `queue` holding exactly `data`, untouched by any filter that would read it
    // as text. Returns once the print system has the whole job, or has refused it.
    [[nodiscard]] virtual PrintResult PrintRaw(const QString& queue, const QByteArray& data) = 0;
};

// The print queues of the local CUPS (or the one CUPS_SERVER names) through libcups. Every
// request has a time limit, so that a print system that does not answer cannot hold the
// program.
class CupsPrintQueues final : public PrintQueues {
public:
    [[nodiscard]] std::vector<SystemPrinter> List(QString* error) override;
    [[nodiscard]] PrintResult PrintRaw(const QString& queue, const QByteArray& data) override;
};

// The system's printers as the interface dialog and the start-up list them.
[[nodiscard]] std::vector<SystemPrinter> ListSystemPrinters(QString* error = nullptr);

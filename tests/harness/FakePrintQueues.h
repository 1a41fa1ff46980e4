#pragma once

#include <vector>

#include "link/PrintQueues.h"

// A print system that keeps every job and fails as the test says.
class FakePrintQueues final : public PrintQueues {
public:
    struct Job {
        QString queue;
        QByteArray data;
    };

    std::vector<SystemPrinter> queues;
    PrintResult failWith;
    std::vector<Job> jobs;

    std::vector<SystemPrinter> List(QString* error) override {
        if (error != nullptr) {
            error->clear();
        }
        return queues;
    }
    PrintResult PrintRaw(const QString& queue, const QByteArray& data) override {
        if (!failWith.Ok()) {
            return failWith;
        }
        jobs.push_back({queue, data});
        return {};
    }
};

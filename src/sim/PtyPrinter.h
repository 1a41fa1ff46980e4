#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QFile;
class QSocketNotifier;
class Vkm260Engine;

// The emulated printer behind a pseudo-terminal: the host opens the slave device as its serial
// port; what it writes goes to the engine, and the engine's replies come back to it.
class PtyPrinter final : public QObject {
    Q_OBJECT
public:
    // `log`, when given, gets one line of hexadecimal pairs per block received.
    PtyPrinter(Vkm260Engine& engine, QFile* log);
    ~PtyPrinter() override;

    // Creates the pseudo-terminal; false with `error` set when the system cannot.
    bool Open(QString* error);

    // Called whenever the non-volatile memory in effect has changed.
    void OnMemoryChanged(std::function<void()> handler) { m_memoryChanged = std::move(handler); }
    // Called after every block of input and every restart, once the engine has taken it.
    void OnInputTaken(std::function<void()> handler) { m_inputTaken = std::move(handler); }
    [[nodiscard]] QString SlavePath() const { return m_slavePath; }

    // Misbehaviour of the line, for trying a host's reply handling: each answer (what one block
    // of input made the printer say) is handed on in as many pieces as `pieceAtMs` has times,
    // piece k that many milliseconds after the input; the line keeps its bytes in order. Empty:
    // at once.
    void SetAnswerTiming(QList<int> pieceAtMs) { m_pieceAtMs = std::move(pieceAtMs); }
    // The answers to the first `count` blocks of input are not given.
    void DropAnswers(int count) { m_dropAnswers = count; }

private:
    void OnReadable();
    void OnWritable();
    void Flush();
    // Puts `answer` on the line as SetAnswerTiming says.
    void Answer(const QByteArray& answer);
    void SendDuePieces();
    void KeepLineRaw();
    void WatchRestart();

    Vkm260Engine& m_engine;
    QFile* m_log;
    int m_master = -1;
    int m_slave = -1;  // held open so that a host closing its side never hangs the line up
    QString m_slavePath;
    QByteArray m_output;
    QList<int> m_pieceAtMs;
    int m_dropAnswers = 0;
    struct Piece {
        qint64 atMs = 0;
        QByteArray bytes;
    };
    QList<Piece> m_pieces;  // in line order
    QElapsedTimer m_since;
    QTimer m_pieceTimer;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
    QTimer m_restartDone;
    std::function<void()> m_memoryChanged;
    std::function<void()> m_inputTaken;
};

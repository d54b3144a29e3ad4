#include "results_server_worker.h"

void ResultsServer::handleGetSequencesList(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleGetSequencefile(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleUploadSequence(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::handleDeleteSequence(QTcpSocket *, const QVariantMap &) {}
void ResultsServer::storeUploadedFile(QTcpSocket *, const QVariantMap &, const QString &, const QString &,
                                      const QString &, const QString &, const QString &, const QString &)
{
}

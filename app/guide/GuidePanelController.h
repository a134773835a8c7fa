#pragma once

#include "account/AppScope.h"
#include "base/RowListModel.h"
#include "guide/GuideCache.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The three programme rows of the guide panel: what runs now (or an empty row), then the next two,
/// padded with empty rows to three. The view colours each row's dot by its position.
class GuideRowModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by GuidePanelController")

public:
    struct Row
    {
        QString title; ///< "Sem informação" for an untitled programme, "Programação não encontrada" for none
        QString times; ///< "20:00 - 21:00", or "--:--"
        bool empty = true;
        bool operator==(const Row &) const = default;
    };

    enum Roles { TitleRole = Qt::UserRole, TimesRole, EmptyRole };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    void setRows(QList<Row> rows);

private:
    qsizetype size() const override { return m_rows.size(); }
    QVariant rowData(int row, int role) const override;

    QList<Row> m_rows;
};

/// The programme guide under the live preview: the channel's header, the running programme's progress
/// and times, and three rows. Invisible until the first answer; while another channel's guide is
/// being fetched the previous one stays; without a channel it is invisible again. Each channel given is
/// fetched anew (the guide cache keeps that cheap). Redrawn every 30 s without new requests.
class GuidePanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    /// The channel to show (its stream_id, name and logo).
    Q_PROPERTY(QString streamId READ streamId WRITE setStreamId NOTIFY inputChanged)
    Q_PROPERTY(QString channelName READ channelName WRITE setChannelName NOTIFY inputChanged)
    Q_PROPERTY(QString channelLogo READ channelLogo WRITE setChannelLogo NOTIFY inputChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY changed)
    Q_PROPERTY(QString shownName READ shownName NOTIFY changed)
    Q_PROPERTY(QString shownLogo READ shownLogo NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString stopText READ stopText NOTIFY changed)
    Q_PROPERTY(GuideRowModel *rows READ rows CONSTANT)

public:
    using Fetcher = std::function<QCoro::Task<QList<GuideEntry>>(QString streamId)>;
    static constexpr int redrawMs = 30'000;

    explicit GuidePanelController(QObject *parent = nullptr);

    void setFetcher(Fetcher fetcher) { m_fetch = std::move(fetcher); }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    AppScope *scope() const { return m_scope; }
    void setScope(AppScope *scope);
    QString streamId() const { return m_streamId; }
    void setStreamId(const QString &streamId);
    QString channelName() const { return m_name; }
    void setChannelName(const QString &name);
    QString channelLogo() const { return m_logo; }
    void setChannelLogo(const QString &logo);

    bool hasData() const { return m_hasData; }
    QString shownName() const { return m_shownName; }
    QString shownLogo() const { return m_shownLogo; }
    double progress() const { return m_progress; }
    QString startText() const { return m_startText; }
    QString stopText() const { return m_stopText; }
    GuideRowModel *rows() const { return m_rows; }

    /// Recomputes the current programme against the clock (the 30 s timer).
    Q_INVOKABLE void redraw();

Q_SIGNALS:
    void scopeChanged();
    void inputChanged();
    void changed();

private:
    QCoro::Task<void> load(QString streamId);
    void clear();
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }

    QPointer<AppScope> m_scope;
    QString m_streamId;
    QString m_name;
    QString m_logo;
    QString m_requested; // the stream_id whose answer is awaited or shown
    QString m_shownStreamId;
    bool m_hasData = false;
    QString m_shownName;
    QString m_shownLogo;
    QList<GuideEntry> m_entries;
    double m_progress = 0;
    QString m_startText;
    QString m_stopText;
    GuideRowModel *m_rows;
    QTimer m_redraw;
    Fetcher m_fetch;
    std::function<QDateTime()> m_now;
};

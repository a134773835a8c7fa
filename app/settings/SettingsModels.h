#pragma once

#include "base/RowListModel.h"

#include <QList>
#include <QString>

#include <optional>
#include <QtQml/qqmlregistration.h>

/// The settings menu: the five sections in menu order with their value lines.
class SettingsSectionModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SettingsController")

public:
    struct Section
    {
        QString key;    ///< "conta", "reproducao", "adulto", "rede", "historico"
        QString title;
        QString kicker;
        QString icon;
        QString value;  ///< the value line (drawn in upper case by the menu)
        bool operator==(const Section &) const = default;
    };

    enum Roles { KeyRole = Qt::UserRole, TitleRole, KickerRole, IconRole, ValueRole };
    Q_ENUM(Roles)

    explicit SettingsSectionModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    const Section &at(int row) const { return m_sections.at(row); }
    void setValue(int row, const QString &value);

private:
    qsizetype size() const override { return m_sections.size(); }
    QVariant rowData(int row, int role) const override;

    QList<Section> m_sections;
};

/// Chips of one settings choice: the intro-skip values, or the account's server addresses. `chosen`
/// marks the current value (for addresses: the one in use).
class ChoiceChipModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SettingsController")

public:
    struct Choice
    {
        QString label;
        int value = 0;
        bool chosen = false;
        bool operator==(const Choice &) const = default;
    };

    enum Roles { LabelRole = Qt::UserRole, ValueRole, ChosenRole };
    Q_ENUM(Roles)

    using RowListModel::RowListModel;

    QHash<int, QByteArray> roleNames() const override;

    const QList<Choice> &choices() const { return m_choices; }
    /// Replaces the list: a reset when the labels change, else dataChanged for the rows that moved.
    void setChoices(QList<Choice> choices);

private:
    qsizetype size() const override { return m_choices.size(); }
    QVariant rowData(int row, int role) const override;

    QList<Choice> m_choices;
};

/// The four tiles of the history section: the catalog refresh and the three clearings.
class HistoryTileModel : public RowListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SettingsController")

public:
    /// What a tile does when chosen.
    enum Action { Refresh, ClearMovies, ClearSeries, ClearAll };
    Q_ENUM(Action)
    /// "atualizar", "filmes", "series" or "tudo" (the console's name of an action).
    static QString actionName(Action action);

    struct Tile
    {
        Action action;
        QString icon;
        QString title;
        QString subtitle;
        bool operator==(const Tile &) const = default;
    };

    enum Roles { ActionRole = Qt::UserRole, IconRole, TitleRole, SubtitleRole };
    Q_ENUM(Roles)

    explicit HistoryTileModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    const Tile &at(int row) const { return m_tiles.at(row); }
    /// Updates the tiles' texts from the counts and the last clearing.
    void update(qsizetype movies, qsizetype episodes, std::optional<Action> justCleared);

private:
    qsizetype size() const override { return m_tiles.size(); }
    QVariant rowData(int row, int role) const override;

    QList<Tile> m_tiles;
};

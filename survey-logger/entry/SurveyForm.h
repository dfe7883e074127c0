/*
 * Declares the survey form. Each condition is a string Q_PROPERTY with a getter, a setter and a
 * change signal, so QML and the meta-object system can reach it by name. isEditing is fixed by the
 * constructor and decides whether observer initials are capitalised. The static name lists let
 * other code walk the fields without naming each one.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ChoiceListModel;
// EntryConfiguration and EntrySession appear only as references in this header, so a declaration
// suffices.
class EntryConfiguration;
class EntrySession;

// The values of one survey form: the conditions of the observations. They are
// sticky: they stay from one observation to the next until the observer changes
// them. Drop-down fields hold the text of their selected entry.
class SurveyForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditing READ isEditing CONSTANT)
    Q_PROPERTY(QString transect READ transect WRITE setTransect NOTIFY transectChanged)
    Q_PROPERTY(QString txWidth READ txWidth WRITE setTxWidth NOTIFY txWidthChanged)
    Q_PROPERTY(
        QString onOffTransect READ onOffTransect WRITE setOnOffTransect NOTIFY onOffTransectChanged)
    Q_PROPERTY(
        QString portObserver READ portObserver WRITE setPortObserver NOTIFY portObserverChanged)
    Q_PROPERTY(QString starboardObserver READ starboardObserver WRITE setStarboardObserver NOTIFY
                   starboardObserverChanged)
    Q_PROPERTY(
        QString portCondition READ portCondition WRITE setPortCondition NOTIFY portConditionChanged)
    Q_PROPERTY(QString starboardCondition READ starboardCondition WRITE setStarboardCondition NOTIFY
                   starboardConditionChanged)
    Q_PROPERTY(QString beaufort READ beaufort WRITE setBeaufort NOTIFY beaufortChanged)
    Q_PROPERTY(QString weather READ weather WRITE setWeather NOTIFY weatherChanged)
    Q_PROPERTY(QString cloudCover READ cloudCover WRITE setCloudCover NOTIFY cloudCoverChanged)
    Q_PROPERTY(QString fogConc READ fogConc WRITE setFogConc NOTIFY fogConcChanged)
    Q_PROPERTY(QString iceType READ iceType WRITE setIceType NOTIFY iceTypeChanged)
    Q_PROPERTY(QString iceConc READ iceConc WRITE setIceConc NOTIFY iceConcChanged)
    Q_PROPERTY(QString tripId READ tripId WRITE setTripId NOTIFY tripIdChanged)
    Q_PROPERTY(QString vessel READ vessel WRITE setVessel NOTIFY vesselChanged)

public:
    // isEditing cannot change afterwards. The session is kept by reference and must outlive the
    // form.
    SurveyForm(bool isEditing, EntrySession& session, QObject* parent = nullptr);

    // Exposed as a CONSTANT property, so bindings read it once and need no signal.
    bool isEditing() const { return m_editing; }

    // Every field, by property name, in layout order.
    static QStringList fieldNames();
    // The drop-down fields and the list each of them shows.
    static QStringList listFields();
    // Keeps each drop-down's value when its text is still in the rebuilt list, and
    // selects the list's first entry otherwise.
    void keepSelections(const EntryConfiguration& configuration);

    // Getters return the stored text, which stays empty until a setter fills it.
    QString transect() const { return m_transect; }
    QString txWidth() const { return m_txWidth; }
    QString onOffTransect() const { return m_onOffTransect; }
    QString portObserver() const { return m_portObserver; }
    QString starboardObserver() const { return m_starboardObserver; }
    QString portCondition() const { return m_portCondition; }
    QString starboardCondition() const { return m_starboardCondition; }
    QString beaufort() const { return m_beaufort; }
    QString weather() const { return m_weather; }
    QString cloudCover() const { return m_cloudCover; }
    QString fogConc() const { return m_fogConc; }
    QString iceType() const { return m_iceType; }
    QString iceConc() const { return m_iceConc; }
    QString tripId() const { return m_tripId; }
    QString vessel() const { return m_vessel; }

    // Each setter is the WRITE of its property, so setProperty calls and QML assignments arrive
    // here and share its no-change guard.
    void setTransect(const QString& value);
    void setTxWidth(const QString& value);
    void setOnOffTransect(const QString& value);
    // The two observer setters may store a capitalised form of the value rather than the value
    // itself.
    void setPortObserver(const QString& value);
    void setStarboardObserver(const QString& value);
    void setPortCondition(const QString& value);
    void setStarboardCondition(const QString& value);
    void setBeaufort(const QString& value);
    void setWeather(const QString& value);
    void setCloudCover(const QString& value);
    void setFogConc(const QString& value);
    void setIceType(const QString& value);
    void setIceConc(const QString& value);
    void setTripId(const QString& value);
    void setVessel(const QString& value);

signals:
    // Signals carry no argument; a receiver reads the getter. Each is the NOTIFY of its property,
    // which is how the keeper finds it by name.
    void transectChanged();
    void txWidthChanged();
    void onOffTransectChanged();
    void portObserverChanged();
    void starboardObserverChanged();
    void portConditionChanged();
    void starboardConditionChanged();
    void beaufortChanged();
    void weatherChanged();
    void cloudCoverChanged();
    void fogConcChanged();
    void iceTypeChanged();
    void iceConcChanged();
    void tripIdChanged();
    void vesselChanged();

private:
    // Capitalises acceptable text only on a form that is not editing.
    QString observerText(const QString& typed) const;
    EntrySession& m_session;
    // Set once by the constructor; read by isEditing and observerText.
    bool m_editing;
    // One string per property, each starting empty.
    QString m_transect;
    QString m_txWidth;
    QString m_onOffTransect;
    QString m_portObserver;
    QString m_starboardObserver;
    QString m_portCondition;
    QString m_starboardCondition;
    QString m_beaufort;
    QString m_weather;
    QString m_cloudCover;
    QString m_fogConc;
    QString m_iceType;
    QString m_iceConc;
    QString m_tripId;
    QString m_vessel;
};

/*
 * Exposes every value of one observation as a Q_PROPERTY with a NOTIFY signal, so controls can
 * bind to it and the form's own code can reach fields by name. All observation values are held as
 * text, even count, angle and coordinates; only isEditing and flockChecked are booleans. The form
 * keeps a reference to the EntrySession to read the last flock id, and isEditing is fixed at
 * construction.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ChoiceListModel;
// EntryConfiguration and EntrySession appear here only as references, so declarations suffice.
class EntryConfiguration;
class EntrySession;

// The values of one observation form: what was seen. Drop-down fields hold the
// text of their selected entry. The main window has one instance, the single and
// batch edit dialogs one each.
class ObservationForm : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditing READ isEditing CONSTANT)
    Q_PROPERTY(QString obsSideIO READ obsSideIO WRITE setObsSideIO NOTIFY obsSideIOChanged)
    Q_PROPERTY(QString obsSidePS READ obsSidePS WRITE setObsSidePS NOTIFY obsSidePSChanged)
    Q_PROPERTY(QString species READ species WRITE setSpecies NOTIFY speciesChanged)
    Q_PROPERTY(QString count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(QString bin READ bin WRITE setBin NOTIFY binChanged)
    Q_PROPERTY(QString distance READ distance WRITE setDistance NOTIFY distanceChanged)
    Q_PROPERTY(QString angle READ angle WRITE setAngle NOTIFY angleChanged)
    Q_PROPERTY(QString primaryBehavior READ primaryBehavior WRITE setPrimaryBehavior NOTIFY
                   primaryBehaviorChanged)
    Q_PROPERTY(QString secondaryBehavior READ secondaryBehavior WRITE setSecondaryBehavior NOTIFY
                   secondaryBehaviorChanged)
    Q_PROPERTY(QString age READ age WRITE setAge NOTIFY ageChanged)
    Q_PROPERTY(QString sex READ sex WRITE setSex NOTIFY sexChanged)
    Q_PROPERTY(QString plumage READ plumage WRITE setPlumage NOTIFY plumageChanged)
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QString time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QString lat READ lat WRITE setLat NOTIFY latChanged)
    Q_PROPERTY(QString lon READ lon WRITE setLon NOTIFY lonChanged)
    Q_PROPERTY(
        QString userSelectOne READ userSelectOne WRITE setUserSelectOne NOTIFY userSelectOneChanged)
    Q_PROPERTY(
        QString userSelectTwo READ userSelectTwo WRITE setUserSelectTwo NOTIFY userSelectTwoChanged)
    Q_PROPERTY(QString userText READ userText WRITE setUserText NOTIFY userTextChanged)
    Q_PROPERTY(QString userNumeric READ userNumeric WRITE setUserNumeric NOTIFY userNumericChanged)
    Q_PROPERTY(bool flockChecked READ flockChecked WRITE setFlockChecked NOTIFY flockCheckedChanged)
    Q_PROPERTY(QString flockId READ flockId WRITE setFlockId NOTIFY flockIdChanged)
    Q_PROPERTY(QString comments READ comments WRITE setComments NOTIFY commentsChanged)
    Q_PROPERTY(
        QString speciesColor READ speciesColor WRITE setSpeciesColor NOTIFY speciesColorChanged)

public:
    // The session is held by reference, so it must outlive the form; isEditing cannot change after
    // this.
    ObservationForm(bool isEditing, EntrySession& session, QObject* parent = nullptr);

    bool isEditing() const { return m_editing; }

    // The drop-down fields and the list each of them shows.
    static QStringList listFields();
    // Keeps each drop-down's value when its text is still in the rebuilt list, and
    // selects the list's first entry otherwise.
    void keepSelections(const EntryConfiguration& configuration);

    // Getters return the stored text as set; an unset field is an empty string.
    QString obsSideIO() const { return m_obsSideIO; }
    QString obsSidePS() const { return m_obsSidePS; }
    // Always upper-case, since setSpecies upper-cases what it stores.
    QString species() const { return m_species; }
    QString count() const { return m_count; }
    QString bin() const { return m_bin; }
    QString distance() const { return m_distance; }
    QString angle() const { return m_angle; }
    QString primaryBehavior() const { return m_primaryBehavior; }
    QString secondaryBehavior() const { return m_secondaryBehavior; }
    QString age() const { return m_age; }
    QString sex() const { return m_sex; }
    QString plumage() const { return m_plumage; }
    QString date() const { return m_date; }
    QString time() const { return m_time; }
    QString lat() const { return m_lat; }
    QString lon() const { return m_lon; }
    QString userSelectOne() const { return m_userSelectOne; }
    QString userSelectTwo() const { return m_userSelectTwo; }
    QString userText() const { return m_userText; }
    QString userNumeric() const { return m_userNumeric; }
    bool flockChecked() const { return m_flockChecked; }
    // Empty while the flock box is unchecked unless set directly through setFlockId.
    QString flockId() const { return m_flockId; }
    QString comments() const { return m_comments; }
    // A display colour, not an observation value. It starts as "pink", clear() resets it to that,
    // and holdsEntries ignores it.
    QString speciesColor() const { return m_speciesColor; }

    // Each setter emits its change signal only when the value actually changes.
    void setObsSideIO(const QString& value);
    void setObsSidePS(const QString& value);
    void setSpecies(const QString& value);
    void setCount(const QString& value);
    void setBin(const QString& value);
    void setDistance(const QString& value);
    void setAngle(const QString& value);
    void setPrimaryBehavior(const QString& value);
    void setSecondaryBehavior(const QString& value);
    void setAge(const QString& value);
    void setSex(const QString& value);
    void setPlumage(const QString& value);
    // setDate and setTime also rebuild the flock id when the flock box is checked and the session
    // has no last flock id.
    void setDate(const QString& value);
    void setTime(const QString& value);
    void setLat(const QString& value);
    void setLon(const QString& value);
    void setUserSelectOne(const QString& value);
    void setUserSelectTwo(const QString& value);
    void setUserText(const QString& value);
    void setUserNumeric(const QString& value);
    // Checking sets the flock id from startFlockId, and unchecking empties it.
    void setFlockChecked(bool value);
    void setFlockId(const QString& value);
    void setComments(const QString& value);
    void setSpeciesColor(const QString& value);

    // Empties every field of the observation for the next one.
    Q_INVOKABLE void clear();
    // Whether any value of the observation is in the form (the survey values aside).
    bool holdsEntries() const;

signals:
    // Each signal fires once per real change of its property and carries no value; readers fetch
    // the new value through the getter.
    void obsSideIOChanged();
    void obsSidePSChanged();
    void speciesChanged();
    void countChanged();
    void binChanged();
    void distanceChanged();
    void angleChanged();
    void primaryBehaviorChanged();
    void secondaryBehaviorChanged();
    void ageChanged();
    void sexChanged();
    void plumageChanged();
    void dateChanged();
    void timeChanged();
    void latChanged();
    void lonChanged();
    void userSelectOneChanged();
    void userSelectTwoChanged();
    void userTextChanged();
    void userNumericChanged();
    void flockCheckedChanged();
    void flockIdChanged();
    void commentsChanged();
    void speciesColorChanged();

private:
    // Rebuilds the flock id from date and time; called only after a date or time change.
    void refreshFlockId();
    // The session's last flock id when set, else date and time joined by an underscore.
    QString startFlockId() const;
    // Read for its last flock id; the form never writes to it.
    EntrySession& m_session;
    // Set once from the constructor and exposed as the CONSTANT isEditing property.
    bool m_editing;
    QString m_obsSideIO;
    QString m_obsSidePS;
    QString m_species;
    QString m_count;
    QString m_bin;
    QString m_distance;
    QString m_angle;
    QString m_primaryBehavior;
    QString m_secondaryBehavior;
    QString m_age;
    QString m_sex;
    QString m_plumage;
    QString m_date;
    QString m_time;
    QString m_lat;
    QString m_lon;
    QString m_userSelectOne;
    QString m_userSelectTwo;
    QString m_userText;
    QString m_userNumeric;
    // Starts unchecked, and clear() unchecks it.
    bool m_flockChecked = false;
    QString m_flockId;
    QString m_comments;
    QString m_speciesColor = QStringLiteral("pink");
};

#pragma once

// The results and predictions window: one member's picks for a race
// (EntryMode::Predictions) or a race's official result (EntryMode::Results).
//
// The window edits a working copy of the season's values (the shown member's
// picks, or the official results) and never the pool itself. Save, OK and the
// member switch store the working copy through the pool's changes; the pool
// in memory changes only when that store succeeded, so Cancel and closing the
// window leave the pool exactly as it is stored.
//
// A change stored elsewhere while the window is open (the picks page, an
// import, an undo) reaches it through the pool's announcer: a race the window
// holds no unsaved edits of shows the new values at once; an edited race
// keeps the edits, and storing them asks before replacing what was stored
// meanwhile.

#include "core/entryrules.h"
#include "core/poolchanges.h"
#include "ui/appcontext.h"
#include "ui/windows.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QTime>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tallomo {

class Frame3D;
class Panel3D;
class PictureButton;

class ResultsPredict : public QDialog {
    Q_OBJECT
public:
    ResultsPredict(AppContext& context, EntryMode mode, QWidget* parent = nullptr);

    // "Member Predictions" or "Race Results".
    static QString titleFor(EntryMode mode);
    // Why the window cannot open on this pool (empty schedule, or no members
    // to predict for); empty when it can.
    static QString refusal(const PoolData& pool, EntryMode mode);

    // Brings every control in line with the selected race and member.
    void ShowPicks();

    // User actions.
    void onDriverRowHovered(int position);
    void onDriverChosen(int index);
    void onHalfChosen(int index);
    void onLapChosen(int index);
    void onSpeedEdited(const QString& text);
    void onCarsEdited(const QString& text);
    void onPrevious();
    void onNext();
    void onRaceChosen(int index);
    void onMemberChosen(int index);
    // The member after or before the shown one, stored first as a switch of
    // the member list stores.
    void onNextMember();
    void onPreviousMember();
    void onClear();
    // Stores the shown member's picks or the official results; false when the
    // store was refused or failed (the user has been told why).
    bool onSave();
    void onOk();
    void onCancel();

    // Whether the shown values differ from what is stored.
    bool changed() const;
    // Cancel, Escape and closing the window: edits not stored are thrown
    // away only when the user says so.
    void reject() override;

    EntryMode mode() const { return mode_; }
    qint16 currentPosition() const { return currentPosition_; }
    qint16 currentMember() const { return currentMember_; }

protected:
    // Tab and Shift+Tab step the drivers list through the shown places before
    // they leave it for the neighbouring controls.
    bool focusNextPrevChild(bool next) override;
    // A list that Tab brings the focus to starts a new search for the letters typed on it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUpperBand();
    void buildLowerArea();
    void buildPlaces();
    void buildNumberBoxes();
    void fillLists();
    void fillListEntries();
    void openOnFirstRace();
    void connectHandlers();
    void followAnnouncements();

    bool predictionsMode() const;
    // Another Tallomo holds the pool: the window shows it but stores nothing.
    bool readOnly() const;
    int selectedRace() const;
    // The working copy's values of the selected race; null when there is
    // nothing to show (no race, or no member to predict for).
    RaceEntry* shownEntry();
    // What is stored for the shown member (or the results), to start editing from.
    SeasonEntries storedEntries() const;
    // Edits what is stored for the shown member (or the results) from now on.
    void startEditing();
    // A change was stored elsewhere: the lists follow the pool again, then the values.
    void followPool();
    // Renumbers the drivers a season names from the list `before` (which ends
    // with "(none)") to the pool's list by their names; one no longer listed
    // becomes "(none)".
    void followDrivers(SeasonEntries& season, const QStringList& before) const;
    // The shown member's picks (or the results) may have been stored
    // elsewhere: takes them in where nothing is edited, keeps the edits where
    // something is, and says so in the status line.
    void followStored();
    // "Mike's picks for race 5", "The results of races 2 and 3".
    QString changedSubject(const QVector<int>& races) const;
    // Whether storing may replace what was stored elsewhere since editing
    // began; asks the user when it would. On No the window shows what was
    // stored and nothing is stored.
    bool mayReplaceChangedElsewhere();
    bool isDriver(qint16 value) const;
    int listIndexOf(qint16 value) const;
    QString driverText(qint16 value) const;
    void selectRace(int race);
    void showRaceNumber();
    bool isShownPlace(int position) const;
    int nextShownPlace(int from, int step) const;
    void moveDriversList(int position);
    void showNothing();
    bool showLeader(QWidget* panel, QComboBox* leaders, qint32 points, qint16 value);
    void storeDriverPick(qint16* pick, int index);
    // Whether the number boxes hold numbers they take; tells the user which
    // box does not and puts the cursor in it.
    bool numbersAccepted();
    // Stores the working copy; on success the status line shows `savedText`.
    bool store(const QString& savedText);
    // What the last store did; the status line adds what the shown values still lack.
    void showStatus(const QString& text);
    void refreshStatus();
    // Save and OK as the shown values allow.
    void showSaveState();
    // Who keys the values shown: the organiser, picks or a result.
    EntryPath entryPath() const;
    // Why the edits cannot be stored as Save would store them (the shown race
    // first, then any other race edited); empty when they can.
    QString refusalOfEdits() const;
    // Switching to member `index`: stores the edits as Save would, or asks
    // whether to discard edits Save would refuse. False to stay.
    bool leaveMember(int index);
    // Picks of a race that has results rewrite its standings: asks first,
    // naming the races and the member's standing before and after.
    bool mayChangeRacedPicks();
    // Type-ahead on a closed list: the typed letters, spaces included, choose
    // the first entry whose name or one of whose later words begins with
    // them. False when the key is not such a letter.
    bool typeAhead(QComboBox* list, const QString& text);
    void chooseFromList(QComboBox* list, int index);

    AppContext& context_;
    const EntryMode mode_;
    const PoolData& pool_;
    // The season's values as edited in the window, not yet stored.
    SeasonEntries entries_{};
    // What was stored when the window last read it: a race whose entries
    // differ from it holds unsaved edits.
    SeasonEntries stored_{};
    // The races stored elsewhere while edited here, with when that was.
    QMap<int, QTime> changedElsewhere_;

    qint16 currentPosition_ = 0;
    qint16 currentMember_ = 0;

    // The status line's parts: what the last store did, what Save still
    // needs, and a driver shown twice.
    QString storeStatus_;
    bool complete_ = false; // every scored category of the shown race holds a driver
    QString needs_;
    QString twice_;
    // The letters typed in quick succession on one list.
    QString typed_;
    QComboBox* typedList_ = nullptr;
    qint64 typedAt_ = 0;

    Frame3D* frmMember = nullptr;
    Panel3D* memlabelBox = nullptr;
    QComboBox* lstMembers = nullptr;
    QToolButton* cmdPreviousMember = nullptr;
    QToolButton* cmdNextMember = nullptr;
    Panel3D* pnlRaceCaption = nullptr;
    QComboBox* lstRaces = nullptr;
    QLabel* lblRaceNum = nullptr;
    PictureButton* cmdPrevious = nullptr;
    PictureButton* cmdNext = nullptr;

    Frame3D* frmPicks = nullptr;
    std::array<Panel3D*, ScoredPlaces> pnlPosition{};
    std::array<QLabel*, ScoredPlaces> lblDriver{};
    QComboBox* lstDrivers = nullptr;
    Panel3D* pnlSpeedCaption = nullptr;
    QLineEdit* txtSpeed = nullptr;
    Panel3D* pnlHalf = nullptr;
    QComboBox* lstHalf = nullptr;
    Panel3D* pnlLap = nullptr;
    QComboBox* lstLap = nullptr;
    Panel3D* pnlLeadLap = nullptr;
    QLineEdit* txtCars = nullptr;
    // What the last store did ("Saved ..."), or why the shown values are not stored yet.
    QLabel* lblStatus = nullptr;
    PictureButton* cmdClear = nullptr;
    PictureButton* cmdSave = nullptr;
    PictureButton* cmdOK = nullptr;
    PictureButton* cmdCancel = nullptr;
};

} // namespace tallomo

#include "core/pickfields.h"

#include <QSet>
#include <QTest>

using namespace tallomo;

class TestPickFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printedFormsLineUp();
    void namesTellTheFieldsApart();
};

// The reports print a label and then the value, so every label of one kind
// is as wide as the others: the values stand in one column.
void TestPickFields::printedFormsLineUp() {
    for (int p = 0; p < ScoredPlaces; ++p) {
        QCOMPARE(PlaceLabel[static_cast<size_t>(p)].size(), 10);
        QVERIFY(PlaceLabel[static_cast<size_t>(p)].startsWith(placeOrdinal(p) + QLatin1Char(' ')));
    }
    const qsizetype width = pickCategories().front().printedLabel.size();
    for (const PickCategoryNames& category : pickCategories()) {
        QCOMPARE(category.printedLabel.size(), width);
        QCOMPARE(category.listingHead.size(), 3);
    }
}

// An export's column heads are read back by the import, which finds each
// field by its name: no two fields may share one, nor their listing heads.
void TestPickFields::namesTellTheFieldsApart() {
    QSet<QString> names, heads;
    for (int p = 0; p < ScoredPlaces; ++p) {
        names << placeOrdinal(p).toLower() << placeOrdinalWord(p);
        heads << placeOrdinal(p).left(3);
    }
    for (const PickCategoryNames& category : pickCategories()) {
        names << category.caption.toLower();
        heads << category.listingHead;
    }
    QCOMPARE(names.size(), 2 * ScoredPlaces + PickCategoryCount);
    QCOMPARE(heads.size(), ScoredPlaces + PickCategoryCount);
    QVERIFY(pickCategory(PickCategory::Speed).pointsCaption.isEmpty());
}

QTEST_GUILESS_MAIN(TestPickFields)
#include "tst_pickfields.moc"

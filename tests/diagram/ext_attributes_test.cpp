// The in-memory extended attributes: ids and their counters, deletion marks, lookups,
// standard types, translation between constant names and values, and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/object_lists.h"
#include "foundation/template_variables.h"
#include "tests/diagram/ext_attribute_fixture.h"

namespace tq::test {
namespace {

using ExtAttributesTest = ExtAttributeFixture;

// The steps depend on their order and on a counter that stands at 0 when the test begins. With the
// counter at 11, the sixth step draws 12, takes file id 2 instead and puts the counter back to 11,
// so the seventh step draws 12 again.
TEST_F(ExtAttributesTest, IdsComeFromTheCounterAndFileIdsRaiseIt) {
    struct Step {
        const char* what;
        LONG fileId;  // 0: a new record keeps its drawn id
        bool taken;
        // Id held after the step. A refused file id leaves the drawn one in place: -5 is turned
        // down while the record holds 13, so it stays 13 and the next record draws 14.
        DWORD expectedId;
    };
    // One process, one counter: each step creates a constant, then gives it the file id.
    const std::vector<Step> steps = {
        {"first new", 0, true, 1},
        {"second new", 0, true, 2},
        {"third new", 0, true, 3},
        {"file id 10 raises the counter", 10, true, 10},
        {"next new follows the file id", 0, true, 11},
        {"a lower file id gives the drawn number back", 2, true, 2},
        {"so the next new one is 12, not 13", 0, true, 12},
        {"negative id refused", -5, false, 13},
        {"id beyond the map offset's room refused", kMaxExtAttributeId + 1, false, 14},
        {"last plausible id taken", kMaxExtAttributeId, true, kMaxExtAttributeId},
    };
    for (const Step& step : steps) {
        ExtConstant* c = CreateConstant(set_);
        ASSERT_NE(c, nullptr) << step.what;
        if (step.fileId != 0) {
            // A step with file id 0 skips this call, so 0 itself is not tried as a file id here.
            EXPECT_EQ(SetConstantId(c, step.fileId), step.taken ? 1 : 0) << step.what;
        }
        EXPECT_EQ(c->id, step.expectedId) << step.what;
    }
    // The counter stands at the last id: no further record, rather than a wrap.
    EXPECT_EQ(CreateConstant(set_), nullptr);
    // Two records carry id 2: nothing checks for it.
    int twos = 0;
    // The second new record drew 2 and the sixth step was given 2 from the file, so the count over
    // the whole list is two.
    for (LONG i = 0; i < set_->constants.count; ++i)
        twos += static_cast<ExtConstant*>(GetPointerAt(&set_->constants, i))->id == 2;
    EXPECT_EQ(twos, 2);
}

// The state decides what deletion does. A record still marked new leaves the list and is freed, so
// its pointer must not be used afterwards; one marked as stored stays in the list with a deletion
// mark that lookups pass over.
TEST_F(ExtAttributesTest, DeletingANewRecordFreesItAndAStoredOneOnlyHidesIt) {
    ExtConstant* fresh = Constant("Red", "Colour", "255,0,0");
    ExtConstant* loaded = Constant("Blue", "Colour", "0,0,255");
    // Without this the record would still count as new, and deleting it would free it just like
    // the first one.
    Stored(loaded->state);
    ASSERT_EQ(DeleteExtConstant(set_, fresh), 1);
    ASSERT_EQ(DeleteExtConstant(set_, loaded), 1);
    // Only the stored constant is left in the list, although no live one remains.
    EXPECT_EQ(set_->constants.count, 1);
    EXPECT_EQ(loaded->state, EXT_ATTRIBUTE_DELETED);
    EXPECT_EQ(LiveConstants(), 0);
    EXPECT_EQ(FindConstant(set_, "Blue", "Colour"), nullptr);
    // The switch takes no set as argument, so it reaches beyond this one. It goes back to 0 below,
    // since the value lookup at the end of the test expects deleted records to stay hidden.
    SetIncludeDeletedObjects(1);
    EXPECT_EQ(LiveConstants(), 1);
    SetIncludeDeletedObjects(0);

    AttributeDefinition* d = Definition(kEntityClass, "Owner", "(Text)", "");
    AttributeValue* v = CreateAttributeValue(set_, d, customer_);
    AttributeValue* kept = CreateAttributeValue(set_, d, order_);
    Stored(kept->state);
    // Values follow the same rule as constants: v is freed and gone from the definition's list,
    // while kept remains there as a mark. That leaves a count of 1 but nothing for the lookup to
    // find.
    DeleteAttributeValue(v);
    DeleteAttributeValue(kept);
    EXPECT_EQ(d->values.count, 1);
    EXPECT_EQ(FindAttributeValueOfObject(d, order_), nullptr);
}

// Constants are matched by type without regard to case, but by name exactly. Definitions and
// object types are matched by exact name as well.
TEST_F(ExtAttributesTest, LookupsCompareTypesWithoutCaseAndNamesExactly) {
    Constant("Red", "Colour", "255,0,0");
    Constant("Green", "COLOUR", "0,255,0");
    Constant("Big", "Size", "12");
    std::vector<std::string> names;
    // NextConstantOfType carries on from a position held with the set, so a walk begins with a
    // rewind and runs until it returns null. Here it yields Red and Green in creation order and
    // passes over Big, whose type differs.
    RewindConstants(set_);
    while (ExtConstant* c = NextConstantOfType(set_, "colour"))
        names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Red", "Green"}));

    EXPECT_NE(FindConstant(set_, "Red", "COLOUR"), nullptr);
    EXPECT_EQ(FindConstant(set_, "red", "Colour"), nullptr);

    // The buffer starts with other text so that the checks show it is really overwritten.
    char text[81] = "junk";
    EXPECT_EQ(FindConstantValueByName(set_, text, "Green", "colour"), 1);
    EXPECT_STREQ(text, "0,255,0");
    // The stored name is the first 30 characters of the 31 looked up. The lookup must not cut the
    // longer name down and report a match; on failure it empties the buffer, which still held
    // Green's value.
    const std::string longName(31, 'N');
    Constant(longName.substr(0, 30).c_str(), "Size", "1");
    EXPECT_EQ(FindConstantValueByName(set_, text, longName.c_str(), "Size"), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(FindConstantNameByValue(set_, text, "Size", "12"), 1);
    EXPECT_STREQ(text, "Big");
    EXPECT_EQ(FindConstantNameByValue(set_, text, "Size", "13"), 0);

    Definition(kEntityClass, "Owner", "(Text)", "");
    EXPECT_NE(FindAttributeDefinition(set_, kEntityClass, "Owner"), nullptr);
    EXPECT_EQ(FindAttributeDefinition(set_, kEntityClass, "owner"), nullptr);
    // Definitions belong to one class, so the same name under another class is not found.
    EXPECT_EQ(FindAttributeDefinition(set_, kRelationshipClass, "Owner"), nullptr);
    EXPECT_EQ(FindObjectTypeIdByName(set_, "Entity"), kEntityClass);
    // Id 0 stands for no type: a failed name lookup returns it, and looking it up gives null.
    EXPECT_EQ(FindObjectTypeIdByName(set_, "entity"), 0u);
    EXPECT_EQ(FindObjectType(set_, 0), nullptr);
}

// Recognition ignores case, outer spaces and repeated inner spaces, and then rewrites the text in
// the standard spelling. A space right after the opening parenthesis is not forgiven. Text that is
// not recognised gives 0 and stays as it was.
TEST_F(ExtAttributesTest, StandardTypesAreRecognisedInTheirCanonicalSpelling) {
    struct Case {
        const char* text;
        UINT id;
        const char* after;
    };
    const Case cases[] = {
        {"(Colour)", 26708, "(Colour)"},
        {"(colour)", 26708, "(Colour)"},
        {"(Font  name)", 26710, "(Font name)"},
        {"  (FOLDER) ", 26714, "(Folder)"},
        {"( Text)", 0, "( Text)"},
        {"Colour", 0, "Colour"},
        {"(Colour", 0, "(Colour"},
        {"(Unknown)", 0, "(Unknown)"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        char text[21];
        // The function edits its argument in place, so each literal is copied to a writable buffer
        // first. The buffer holds 20 characters and the terminator, which limits the length of a
        // new case.
        std::strcpy(text, c.text);
        EXPECT_EQ(StandardTypeIdOfText(text), c.id) << c.text;
        EXPECT_STREQ(text, c.after) << c.text;
    }
}

// A text is compared with the default after variables are expanded in both. With USER set to Ann,
// the default %USER% equals both "Ann" and "%USER%", and either one removes the object's own
// value.
TEST_F(ExtAttributesTest, ValuesEqualToTheDefaultAreNotKept) {
    AttributeDefinition* d = Definition(kEntityClass, "Owner", "(Text)", "%USER%");
    const char* user = "Ann";
    SetVariable("USER", VAR_TEXT, user);
    ASSERT_EQ(SetAttributeValueText(set_, "Bob", kEntityClass, "Owner", customer_, 0), 1);
    AttributeValue* v = FindAttributeValueOfObject(d, customer_);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->text, "Bob");
    EXPECT_EQ(v->state, EXT_ATTRIBUTE_NEW | EXT_ATTRIBUTE_CHANGED);

    // "Ann" expands like the default: the new value goes away at once.
    ASSERT_EQ(SetAttributeValueText(set_, "Ann", kEntityClass, "Owner", customer_, 0), 1);
    EXPECT_EQ(d->values.count, 0);

    // A stored value is marked deleted and changed.
    ASSERT_EQ(SetAttributeValueText(set_, "Bob", kEntityClass, "Owner", order_, 0), 1);
    AttributeValue* stored = FindAttributeValueOfObject(d, order_);
    // Clearing the new mark makes the value count as stored, so the next call has to leave a
    // deletion mark instead of freeing it.
    stored->state = 0;
    ASSERT_EQ(SetAttributeValueText(set_, "%USER%", kEntityClass, "Owner", order_, 0), 1);
    EXPECT_EQ(stored->state, EXT_ATTRIBUTE_DELETED | EXT_ATTRIBUTE_CHANGED);

    char text[81];
    // With its value marked deleted, the object falls back to the default, which comes back as
    // written and not expanded to Ann.
    EXPECT_EQ(GetAttributeValueText(set_, text, kEntityClass, "Owner", order_, 0), 1);
    EXPECT_STREQ(text, "%USER%");
    // Without a definition of that name both calls return 0, and the reading one also empties the
    // buffer.
    EXPECT_EQ(SetAttributeValueText(set_, "x", kEntityClass, "Nobody", order_, 0), 0);
    EXPECT_EQ(GetAttributeValueText(set_, text, kEntityClass, "Nobody", order_, 0), 0);
    EXPECT_STREQ(text, "");
}

// The definition's type, Shade, links it to the constants of that type. With the last argument 1,
// a value going in is replaced by the constant's name and a name coming out by its value; with 0
// the text passes unchanged.
TEST_F(ExtAttributesTest, TranslationStoresTheConstantNameAndReadsItsValue) {
    Constant("Red", "Shade", "255,0,0");
    AttributeDefinition* d = Definition(kEntityClass, "Fill", "Shade", "0,0,0");
    ASSERT_EQ(SetAttributeValueText(set_, "255,0,0", kEntityClass, "Fill", customer_, 1), 1);
    EXPECT_STREQ(FindAttributeValueOfObject(d, customer_)->text, "Red");
    char text[81];
    GetAttributeValueText(set_, text, kEntityClass, "Fill", customer_, 1);
    EXPECT_STREQ(text, "255,0,0");
    GetAttributeValueText(set_, text, kEntityClass, "Fill", customer_, 0);
    EXPECT_STREQ(text, "Red");
    // Without a value, the default is read the same way.
    std::strcpy(d->defaultValue, "Red");
    GetAttributeValueText(set_, text, kEntityClass, "Fill", order_, 1);
    EXPECT_STREQ(text, "255,0,0");
    // With 0 the default comes back as the constant's name, not as its value.
    GetAttributeDefaultText(set_, text, kEntityClass, "Fill", 0);
    EXPECT_STREQ(text, "Red");
}

// Both copy functions take the target before the source. What the target already has is left
// alone, and a copy that finds nothing to add still returns 1.
TEST_F(ExtAttributesTest, CopiesCreateOnlyWhatIsMissing) {
    Definition(kEntityClass, "Owner", "(Text)", "nobody");
    Definition(kEntityClass, "Size", "(Integer)", "0");
    Definition(kRelationshipClass, "Size", "(Integer)", "1");
    // Cleared so that the modified flag checked below can only come from the copy.
    Root()->status = 0;
    ASSERT_EQ(CopyAttributeDefinitionsToClass(set_, kRelationshipClass, kEntityClass), 1);
    // Three definitions become four: Owner is added to the relationship class, while its own Size,
    // with default 1, stays.
    EXPECT_EQ(set_->definitions.count, 4);
    EXPECT_TRUE(IsDiagramModified(Root()));
    AttributeDefinition* copied = FindAttributeDefinition(set_, kRelationshipClass, "Owner");
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->defaultValue, "nobody");
    ASSERT_EQ(CopyAttributeDefinitionsToClass(set_, kRelationshipClass, kEntityClass), 1);
    EXPECT_EQ(set_->definitions.count, 4);
    // A class copied onto itself and class id 0 are refused with 0.
    EXPECT_EQ(CopyAttributeDefinitionsToClass(set_, kEntityClass, kEntityClass), 0);
    EXPECT_EQ(CopyAttributeDefinitionsToClass(set_, 0, kEntityClass), 0);

    // Values travel to definitions of the same name; the target's default creates none.
    SetAttributeValueText(set_, "Ann", kEntityClass, "Owner", customer_, 0);
    SetAttributeValueText(set_, "1", kEntityClass, "Size", customer_, 0);
    ASSERT_EQ(CopyAttributeValues(set_, places_, customer_), 1);
    char text[81];
    GetAttributeValueText(set_, text, kRelationshipClass, "Owner", places_, 0);
    EXPECT_STREQ(text, "Ann");
    // Size "1" equals the relationship's default, so no value is made for places_. The entity
    // default is "0", so the same text copied to order_ below is kept as a value.
    EXPECT_EQ(FindAttributeValueOfObject(FindAttributeDefinition(set_, kRelationshipClass, "Size"), places_),
              nullptr);
    ASSERT_EQ(CopyAttributeValues(set_, order_, customer_), 1);
    GetAttributeValueText(set_, text, kEntityClass, "Size", order_, 0);
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(CopyAttributeValues(set_, order_, order_), 0);
}

// Null, empty or unknown arguments give null or 0. The last lookup succeeds, which shows that the
// failure for 99 is due to the id and not to a set without types.
TEST_F(ExtAttributesTest, MissingArgumentsGiveNothing) {
    EXPECT_EQ(CreateConstant(nullptr), nullptr);
    EXPECT_EQ(FindConstant(set_, "", "T"), nullptr);
    EXPECT_EQ(NextConstantOfType(set_, nullptr), nullptr);
    EXPECT_EQ(CreateAttributeValue(set_, nullptr, customer_), nullptr);
    EXPECT_EQ(DeleteAttributeDefinition(set_, nullptr), 0);
    EXPECT_EQ(StandardTypeIdOfText(nullptr), 0u);
    EXPECT_EQ(AddObjectType(nullptr, 1, "x", 0, 0), 0);
    char name[31];
    EXPECT_EQ(GetObjectTypeName(set_, name, 99), 0);
    EXPECT_EQ(GetObjectTypeName(set_, name, kRelationshipClass), 1);
    EXPECT_STREQ(name, "Relationship");
}

}  // namespace
}  // namespace tq::test

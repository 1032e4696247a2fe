/*
 * Drives one input field through taps, typed strings, backspaces and Enter, and checks both the
 * stored text and the notifications it sends. A local fixture builds the field and records its
 * three events in vectors, so a test can compare the whole history and not just the last value.
 * Typing needs the focus first, which a tap gives; Enter, a press elsewhere or deactivating the
 * node takes it away and ends the edit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

// The event lambdas capture this and write into the vectors, so a Field must stay where it was
// built: neither copy nor move it. The subscriptions are declared after the vectors and are
// therefore destroyed before them.
struct Field {
    explicit Field(test::TestApp& app) {
        Node* canvas = test::ScreenCanvas(app);
        node = test::Box(canvas, "Field", {360, 640}, {300, 60});
        field = node->AddComponent<InputField>();
        Node* t = node->AddChild("Text");
        t->rect().SetStretch();
        text = t->AddComponent<Text>();
        // Both stretched texts cover the whole field; with raycasts off, the press is left to the
        // field's own image.
        text->raycastTarget = false;
        Node* p = node->AddChild("Placeholder");
        p->rect().SetStretch();
        auto* hint = p->AddComponent<Text>();
        hint->text = "Nick...";
        hint->raycastTarget = false;
        field->textComponent = text;
        field->placeholder = hint;
        changes =
            field->onValueChanged.Subscribe([this](const std::string& s) { values.push_back(s); });
        ends = field->onEndEdit.Subscribe([this](const std::string& s) { ended.push_back(s); });
        submits =
            field->onSubmit.Subscribe([this](const std::string& s) { submitted.push_back(s); });
        test::Box(canvas, "Elsewhere", {360, 200}, {100, 100});
    }
    Node* node;
    InputField* field;
    Text* text;
    std::vector<std::string> values, ended, submitted;
    Subscription changes, ends, submits;
};

TEST(InputField, TypedTextStopsAtTheCharacterLimit) {
    test::TestApp app;
    Field f(app);
    f.field->characterLimit = 5;
    app.Type("ignored");  // not focused yet
    EXPECT_EQ(f.field->text(), "");

    app.Tap("Canvas/Field");
    ASSERT_TRUE(f.field->isFocused());
    app.Type("ab");
    // "ab" leaves room for three, so c, d and e go in and f and g are dropped. One Type call gives
    // one onValueChanged, with the final text.
    app.Type("cdefg");
    EXPECT_EQ(f.field->text(), "abcde");
    EXPECT_EQ(f.values, (std::vector<std::string>{"ab", "abcde"}));
    app.Type("x");
    EXPECT_EQ(f.values.size(), 2u) << "a refused character changes nothing";
    EXPECT_EQ(f.text->text, "abcde");
    EXPECT_FALSE(app.IsActive("Canvas/Field/Placeholder"));

    // The limit counts characters, not bytes.
    app.Backspace();
    app.Backspace();
    // After two backspaces "abc" has room for two characters. ż and ó take two bytes each in
    // UTF-8, so the result is five characters in seven bytes; a byte count would have stopped
    // after ż.
    app.Type("żółw");
    EXPECT_EQ(f.field->text(), "abcżó");
    app.Backspace();
    EXPECT_EQ(f.field->text(), "abcż") << "backspace takes a whole character";

    app.Submit();
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.ended, (std::vector<std::string>{"abcż"}));
    EXPECT_EQ(f.submitted, (std::vector<std::string>{"abcż"}));
    app.Submit();
    EXPECT_EQ(f.submitted.size(), 1u) << "Enter without the focus submits nothing";
}

TEST(InputField, FilteringAndEndingAnEdit) {
    test::TestApp app;
    Field f(app);
    f.field->characterLimit = 4;
    f.field->SetText("line\none");
    EXPECT_EQ(f.field->text(), "line") << "set from code: one line, cut to the limit";
    // Clears the text without an event, so values still holds the single entry from SetText, yet
    // the placeholder comes back.
    f.field->SetTextWithoutNotify("");
    EXPECT_EQ(f.values, (std::vector<std::string>{"line"}));
    EXPECT_TRUE(app.IsActive("Canvas/Field/Placeholder"));

    // 0 means no limit, not an empty field: four characters get in below.
    f.field->characterLimit = 0;
    f.field->contentType = InputField::ContentType::IntegerNumber;
    app.Tap("Canvas/Field");
    // The filter looks at each character in its place: the leading minus stays, while the letter
    // and the second minus are left out and the digits around them kept.
    app.Type("-1a2-3");
    EXPECT_EQ(f.field->text(), "-123");
    app.Type("\xff\xfe");  // malformed bytes are dropped, not stored
    EXPECT_EQ(f.field->text(), "-123");

    app.Tap("Canvas/Elsewhere");
    EXPECT_FALSE(f.field->isFocused()) << "a press elsewhere ends the edit";
    EXPECT_EQ(f.ended, (std::vector<std::string>{"-123"}));
    app.Type("4");
    EXPECT_EQ(f.field->text(), "-123");

    f.field->interactable = false;
    app.Tap("Canvas/Field");
    EXPECT_FALSE(f.field->isFocused()) << "a field that is not interactable ignores taps";

    f.field->interactable = true;
    app.Tap("Canvas/Field");
    // Nothing was typed since this tap, yet onEndEdit fires again: it reports the end of an edit,
    // not a change.
    f.node->SetActive(false);
    EXPECT_EQ(f.ended.size(), 2u) << "switching the field off ends the edit";
    EXPECT_TRUE(f.submitted.empty()) << "only Enter submits";
}

}  // namespace
}  // namespace velmora

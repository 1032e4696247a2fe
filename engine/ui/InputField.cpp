/*
 * Holds the edited string and keeps it in step with its listeners and the components that show it.
 * New text passes through Filtered and then Change, whether typed or set from code, but typed
 * input counts only while the field is focused and interactable. Focus is requested from the
 * EventSystem, which as a friend can begin and end the edit; an edit finishes in EndEdit, which
 * raises onEndEdit once.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace velmora {
namespace {

// Next code point of a UTF-8 string and its length in bytes; 0 bytes for a malformed
// sequence (which is then skipped one byte at a time).
std::size_t DecodeOne(std::string_view s, char32_t& cp) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The first byte is read unchecked, so `s` must not be empty; the loop in Filtered ensures
    // that.
    unsigned char c = b(0);
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || len > s.size())
        return 0;
    // The lead byte's payload bits come first, then six bits from each continuation byte: C3 A9
    // gives 3, then (3 << 6) | 0x29 = 0xE9.
    cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    return len;
}

}  // namespace

bool InputField::IsInteractable() const {
    return interactable && isActiveAndEnabled() && EffectiveInteractable(*node());
}

std::string InputField::Filtered(std::string_view current, std::string_view added) const {
    std::string out(current);
    std::size_t count = Utf8Length(out);
    while (!added.empty()) {
        char32_t cp = 0;
        std::size_t len = DecodeOne(added, cp);
        if (len == 0) {
            added.remove_prefix(1);
            continue;
        }
        std::string_view bytes = added.substr(0, len);
        added.remove_prefix(len);
        // Only added characters are tested, against the count already kept: with a limit of 3,
        // "ab" plus "cde" gives "abc".
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit))
            break;
        bool ok = false;
        switch (contentType) {
            case ContentType::Standard:
                // One line: control characters (newlines included) are left out.
                ok = cp >= 0x20 && cp != 0x7F;
                break;
            case ContentType::Alphanumeric:
                ok = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                     (cp >= '0' && cp <= '9');
                break;
            case ContentType::IntegerNumber:
                // Tests the text kept so far, not the input position: into an empty field "a-5"
                // gives "-5", while "5-3" gives "53".
                ok = (cp >= '0' && cp <= '9') || (cp == '-' && out.empty());
                break;
        }
        if (!ok)
            continue;
        out += bytes;
        ++count;
    }
    return out;
}

void InputField::Change(std::string next, bool notify) {
    // Equal text raises no event. Otherwise the text is stored and shown before listeners run, so
    // they read the new value.
    if (next == text_)
        return;
    text_ = std::move(next);
    RefreshShown();
    if (notify)
        onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string_view text) {
    Change(Filtered({}, text), true);
}
void InputField::SetTextWithoutNotify(std::string_view text) {
    Change(Filtered({}, text), false);
}

void InputField::Append(std::string_view utf8) {
    if (!focused_ || !IsInteractable())
        return;
    Change(Filtered(text_, utf8), true);
}

void InputField::Backspace() {
    if (!focused_ || !IsInteractable() || text_.empty())
        return;
    // Steps back over continuation bytes to remove a whole code point: "aé" is three bytes and
    // keeps one.
    std::size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
        --end;
    Change(text_.substr(0, end), true);
}

void InputField::Submit() {
    if (!focused_)
        return;
    // Ending the edit first means a submit handler that focuses the field again is not undone
    // afterwards.
    DeactivateInputField();
    onSubmit.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!IsInteractable())
        return;
    if (EventSystem* es = EventSystem::Current())
        es->SetFocus(this);
}

void InputField::DeactivateInputField() {
    if (!focused_)
        return;
    EventSystem* es = EventSystem::Current();
    // Going through the event system also clears its record of the focused field; without that
    // record the edit ends directly.
    if (es && es->focusedField() == this) {
        es->SetFocus(nullptr);  // calls EndEdit
    } else {
        EndEdit();
    }
}

void InputField::EndEdit() {
    if (!focused_)
        return;
    // Cleared before the event, so a handler that deactivates or submits the field returns early
    // instead of raising onEndEdit again.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
}

void InputField::RefreshShown() {
    // LateUpdate also runs this, so a component assigned after the text was set still picks it up.
    if (Text* t = textComponent.Get())
        t->text = text_;
    if (Graphic* p = placeholder.Get())
        if (Node* n = p->node())
            n->SetActive(text_.empty());
}

}  // namespace velmora

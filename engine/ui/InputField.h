#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/scene/Weak.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiElement.h"

namespace velmora {

// A one-line text entry. A tap focuses it; the back-end's typed text and keys reach
// the focused field through the event system. Pressing elsewhere, submitting or
// switching the field off ends the edit.
class InputField : public UiElement, public IPointerClickHandler {
  public:
    enum class ContentType {
        Standard,      // anything printable
        Alphanumeric,  // ASCII letters and digits
        IntegerNumber  // digits, with a minus sign only in front
    };

    bool interactable = true;
    // Maximum number of characters (code points); 0 is no limit.
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    // Shows the text; the placeholder shows instead while the text is empty.
    WeakRef<Text> textComponent;
    WeakRef<Graphic> placeholder;

    Event<const std::string&> onValueChanged;  // every change of the text
    Event<const std::string&> onEndEdit;       // when an edit ends, with the final text
    Event<const std::string&> onSubmit;        // Enter ended the edit (after onEndEdit)

    const std::string& text() const { return text_; }
    // Set from code: filtered and cut to the limit like typed text. Raises
    // onValueChanged when the text changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    bool isFocused() const { return focused_; }
    bool IsInteractable() const;
    void ActivateInputField();
    void DeactivateInputField();

    // Input from the event system while focused.
    void Append(std::string_view utf8);
    void Backspace();
    void Submit();

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void OnDisable() override;
    void LateUpdate() override { RefreshShown(); }

  private:
    friend class EventSystem;
    void BeginEdit() { focused_ = true; }
    void EndEdit();
    // `text` with what the content type refuses left out and the limit applied.
    std::string Filtered(std::string_view current, std::string_view added) const;
    void Change(std::string next, bool notify);
    void RefreshShown();

    std::string text_;
    bool focused_ = false;
};

}  // namespace velmora

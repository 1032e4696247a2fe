#include "game/ui_animation/ScalePanelRelative.h"

#include <algorithm>

namespace velmora {

float ScalePanelRelative::FittedWidth(const Node& target, float offsetX) {
    return std::min(kReferenceWidth, kReferenceWidth - target.LocalRect().width - offsetX -
                                         target.rect().anchoredPosition.x);
}

void ScalePanelRelative::LateUpdate() {
    Node* source = sourceTransform.Get();
    Node* target = targetTransform.Get();
    if (!source || !target)
        return;
    float width = FittedWidth(*target, offset_x);
    // Through the size delta, so the width comes out right for stretched anchors too.
    float anchorSpan = source->LocalRect().width - source->rect().sizeDelta.x;
    source->rect().sizeDelta.x = width - anchorSpan;
}

}  // namespace velmora

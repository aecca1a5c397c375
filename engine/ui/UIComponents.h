// UIComponents.h: registers the UI's component types with the component registry, so UI layout
// files (scene and template files under assets/ui/) name them and their fields, and copies made
// by Instantiate carry them. Field names are the members' names; enums are written by name.
//
//   { "name": "Play", "components": [
//       { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
//                                              "anchoredPosition": [0, 120], "sizeDelta": [240, 80] } },
//       { "type": "Image", "fields": { "sprite": "button", "type": "Sliced", "color": [0.2, 0.6, 1, 1] } },
//       { "type": "Button" } ],
//     "children": [ { "name": "Label", "components": [
//       { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
//       { "type": "Text", "fields": { "text": "Play", "fontSize": 36, "alignment": "MiddleCenter" } } ] } ] }
//
// Safe to call more than once.
#pragma once

namespace engine::ui {

void RegisterUIComponents();

} // namespace engine::ui

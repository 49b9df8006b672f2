// Binding rules of a duplex request.
#include "binding_rules.h"

#include "paper_rules.h"

void Binding_FlipForOrientation(OEMDEV* priv, int o) {
  if (priv->nBinding == kBindingAuto) return;
  if (priv->bNup && priv->bNup != 1) return;
  // Classes 1 and 3 turn the sheet, so their edges swap the other way round; classes above 5 are
  // left alone. Left and right both become top, so a right binding that is turned and turned back
  // ends as left.
  const int cls = CmnDevCap_NupClass(priv);
  if (cls == 0 || cls == 2 || cls == 4 || cls == 5) {
    if (o == 1 && priv->nBinding == kBindingTop) priv->nBinding = kBindingLeft;
    else if (o == 2 && (priv->nBinding == kBindingLeft || priv->nBinding == kBindingRight)) priv->nBinding = kBindingTop;
  } else if (cls == 1 || cls == 3) {
    if (o == 1 && (priv->nBinding == kBindingLeft || priv->nBinding == kBindingRight)) priv->nBinding = kBindingTop;
    else if (o == 2 && priv->nBinding == kBindingTop) priv->nBinding = kBindingLeft;
  }
}

void Binding_FromDuplexDirection(OEMDEV* priv, const DEVMODEW& src) {
  // Set before the orientation and edge lookups below, which test nDuplex for the booklet kinds 3
  // and 4 and would otherwise answer for the old kind.
  priv->nDuplex = 2;
  if (priv->nBinding != kBindingAuto) return;
  const int id = CmnDevCap_ResolvePaperSizeId(priv->nPaperSize, priv->nOutPaperSize);
  const int e = CmnDevCap_GetAutoBindingEdge(id, CmnDevCap_GetEffectiveOrientation(priv->nOrientation, priv), priv);
  const int cls = CmnDevCap_NupClass(priv);
  const bool p = (priv->bLayout != 0) != (cls == 1 || cls == 3);
  auto ruleA = [&] {
    if (src.dmOrientation == 1 && e == kBindingLeft) priv->nBinding = kBindingTop;
    else if (src.dmOrientation == 2 && e == kBindingTop) priv->nBinding = kBindingLeft;
  };
  auto ruleB = [&] {
    if (src.dmOrientation == 1 && e == kBindingTop) priv->nBinding = kBindingLeft;
    else if (src.dmOrientation == 2 && e == kBindingLeft) priv->nBinding = kBindingTop;
  };
  // A binding is written only where the automatic edge disagrees with the request. With p false,
  // dmOrientation 1 and e left, dmDuplex 3 runs ruleA and gives top, while dmDuplex 2 runs ruleB
  // and leaves kBindingAuto.
  if (src.dmDuplex == 2) p ? ruleA() : ruleB();
  else if (src.dmDuplex == 3) p ? ruleB() : ruleA();
}

void Binding_FromDuplexKind(OEMDEV* priv, int d) {
  const int cls = CmnDevCap_NupClass(priv);
  if (cls >= 6) return;
  const bool turned = cls == 1 || cls == 3;
  const bool portrait = (priv->nOrientation == 1 && !turned) || (priv->nOrientation == 2 && turned);
  // A position that already suits the request is kept, else the first of its pair is taken:
  // portrait with d 2 turns 5 into 0 but keeps 1.
  const int b = priv->nBinding;
  if (d == 2) {
    if (portrait) priv->nBinding = (b == 0 || b == 1) ? b : 0;
    else priv->nBinding = (b == 2 || b == 3) ? b : 2;
  } else if (d == 3) {
    if (portrait) priv->nBinding = (b == 6 || b == 7) ? b : 6;
    else priv->nBinding = (b == 4 || b == 5) ? b : 4;
  }
}

short DMode_PublicDuplex(const OEMDEV* priv, bool mapping, short current) {
  const int d = priv->nDuplex;
  if (mapping) {
    if (d == 3 || d == 4 || (d == 2 && CmnDevCap_IsLongEdgeBinding(priv->nOrientation, priv))) return DMDUP_VERTICAL;
    return d == 2 ? DMDUP_HORIZONTAL : DMDUP_SIMPLEX;
  }
  if (d == 1) return DMDUP_SIMPLEX;
  // bMusenToji is tested ahead of nDuplex 2, so it gives vertical even with a short-edge binding;
  // the mapping branch ignores it.
  if (d == 3 || d == 4 || priv->bMusenToji) return DMDUP_VERTICAL;
  if (d == 2) return CmnDevCap_IsLongEdgeBinding(priv->nOrientation, priv) ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
  return current;
}

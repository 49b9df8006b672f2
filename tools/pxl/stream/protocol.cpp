// The tables of the PCL XL protocol (classes 1.1 to 3.0): operators and
// attributes by the protocol's own names.
#include "protocol.h"

#include <algorithm>
#include <cstdio>

namespace pxl {

namespace {

using namespace dt;

// Integers of any width, and any number.
constexpr TypeSet kUInts = ubyte | uint16 | uint32;
// Signed 16-bit pairs are allowed because a point may have negative coordinates. The 32-bit
// integer pairs are left out, so a point in uint32_xy or sint32_xy has a type outside this set.
constexpr TypeSet kPoint = ubyte_xy | uint16_xy | sint16_xy | real32_xy;
// The same four element types as kPoint, in the box shape. BoundingBox takes this set, while
// DestinationBox is narrower and lists uint16_box alone.
constexpr TypeSet kBox = ubyte_box | uint16_box | sint16_box | real32_box;

// Each row fills AttributeRule by position: id, name, types, values, min, max, unitReal, minCount,
// maxCount. A row that needs a later field must therefore spell out the ones before it: PenWidth's
// "0, 0" is no enumeration, then a minimum of 0. A values mask of 0 means any number, which
// differs from Values({0}), whose mask is 1 and allows just the number 0. ColorSpace's Values({1,
// 2, 6}) sets bits 1, 2 and 6, which makes 70. LineDashStyle shows the full form: elements from 0
// up without limit, and 1 to 20 of them.
constexpr AttributeRule kAttributes[] = {
    {attr::PaletteDepth, "PaletteDepth", ubyte, Range(0, 2)},
    {attr::ColorSpace, "ColorSpace", ubyte, Values({1, 2, 6})},
    {attr::NullBrush, "NullBrush", ubyte, Values({0})},
    {attr::NullPen, "NullPen", ubyte, Values({0})},
    {attr::PaletteData, "PaletteData", ubyte_array},
    {attr::PatternSelectID, "PatternSelectID", sint16},
    {attr::GrayLevel, "GrayLevel", ubyte | real32, 0, -kNoLimit, kNoLimit, true},
    {attr::RGBColor, "RGBColor", ubyte_array | real32_array, 0, -kNoLimit, kNoLimit, true, 3, 3},
    {attr::PatternOrigin, "PatternOrigin", sint16_xy | real32_xy},
    {attr::NewDestinationSize, "NewDestinationSize", uint16_xy | real32_xy},
    {attr::PrimaryArray, "PrimaryArray", ubyte_array | real32_array, 0, -kNoLimit, kNoLimit, true},
    {attr::PrimaryDepth, "PrimaryDepth", ubyte, Range(0, 2)},
    {attr::AllObjectTypes, "AllObjectTypes", ubyte},
    {attr::TextObjects, "TextObjects", ubyte},
    {attr::VectorObjects, "VectorObjects", ubyte},
    {attr::RasterObjects, "RasterObjects", ubyte},
    {attr::DeviceMatrix, "DeviceMatrix", ubyte},
    {attr::DitherMatrixDataType, "DitherMatrixDataType", ubyte},
    {attr::DitherOrigin, "DitherOrigin", ubyte_xy | uint16_xy | sint16_xy},
    {attr::MediaDestination, "MediaDestination", ubyte | ubyte_array},
    {attr::MediaSize, "MediaSize", ubyte | ubyte_array},
    {attr::MediaSource, "MediaSource", ubyte},
    {attr::MediaType, "MediaType", ubyte_array},
    {attr::Orientation, "Orientation", ubyte, Range(0, 3)},
    {attr::PageAngle, "PageAngle", sint16 | real32},
    {attr::PageOrigin, "PageOrigin", kPoint},
    {attr::PageScale, "PageScale", ubyte_xy | uint16_xy | real32_xy},
    {attr::ROP3, "ROP3", ubyte},
    {attr::TxMode, "TxMode", ubyte, Range(0, 1)},
    {attr::CustomMediaSize, "CustomMediaSize", uint16_xy | real32_xy, 0, 0},
    {attr::CustomMediaSizeUnits, "CustomMediaSizeUnits", ubyte, Range(0, 2)},
    {attr::PageCopies, "PageCopies", ubyte | uint16},
    {attr::DitherMatrixSize, "DitherMatrixSize", uint16_xy},
    {attr::DitherMatrixDepth, "DitherMatrixDepth", ubyte},
    {attr::SimplexPageMode, "SimplexPageMode", ubyte, Values({0})},
    {attr::DuplexPageMode, "DuplexPageMode", ubyte, Range(0, 1)},
    {attr::DuplexPageSide, "DuplexPageSide", ubyte, Range(0, 1)},
    {attr::ArcDirection, "ArcDirection", ubyte, Range(0, 1)},
    {attr::BoundingBox, "BoundingBox", kBox},
    {attr::DashOffset, "DashOffset", ubyte | uint16 | sint16 | real32},
    {attr::EllipseDimension, "EllipseDimension", ubyte_xy | uint16_xy | real32_xy},
    {attr::EndPoint, "EndPoint", kPoint},
    {attr::FillMode, "FillMode", ubyte, Range(0, 1)},
    {attr::LineCapStyle, "LineCapStyle", ubyte, Range(0, 3)},
    {attr::LineJoinStyle, "LineJoinStyle", ubyte, Range(0, 3)},
    {attr::MiterLength, "MiterLength", ubyte | uint16},
    {attr::LineDashStyle, "LineDashStyle", ubyte_array | uint16_array | sint16_array | real32_array, 0, 0, kNoLimit,
     false, 1, 20},
    {attr::PenWidth, "PenWidth", ubyte | uint16 | real32, 0, 0},
    {attr::Point, "Point", kPoint},
    {attr::NumberOfPoints, "NumberOfPoints", ubyte | uint16},
    {attr::SolidLine, "SolidLine", ubyte, Values({0})},
    {attr::StartPoint, "StartPoint", kPoint},
    {attr::PointType, "PointType", ubyte, Range(0, 3)},
    {attr::ControlPoint1, "ControlPoint1", kPoint},
    {attr::ControlPoint2, "ControlPoint2", kPoint},
    {attr::ClipRegion, "ClipRegion", ubyte, Range(0, 1)},
    {attr::ClipMode, "ClipMode", ubyte, Range(0, 1)},
    {attr::ColorDepth, "ColorDepth", ubyte, Range(0, 2)},
    {attr::BlockHeight, "BlockHeight", uint16},
    {attr::ColorMapping, "ColorMapping", ubyte, Range(0, 1)},
    {attr::CompressMode, "CompressMode", ubyte, Range(0, 3)},
    {attr::DestinationBox, "DestinationBox", uint16_box},
    {attr::DestinationSize, "DestinationSize", uint16_xy},
    {attr::PatternPersistence, "PatternPersistence", ubyte, Range(0, 2)},
    {attr::PatternDefineID, "PatternDefineID", sint16},
    {attr::SourceHeight, "SourceHeight", uint16},
    {attr::SourceWidth, "SourceWidth", uint16},
    {attr::StartLine, "StartLine", uint16},
    {attr::PadBytesMultiple, "PadBytesMultiple", ubyte, Range(1, 4)},
    {attr::BlockByteLength, "BlockByteLength", uint32},
    {attr::NumberOfScanLines, "NumberOfScanLines", uint16},
    {attr::CommentData, "CommentData", ubyte_array | uint16_array},
    {attr::DataOrg, "DataOrg", ubyte, Range(0, 1)},
    {attr::Measure, "Measure", ubyte, Range(0, 2)},
    {attr::SourceType, "SourceType", ubyte, Values({0})},
    {attr::UnitsPerMeasure, "UnitsPerMeasure", uint16_xy | real32_xy, 0, 1e-9},
    {attr::StreamName, "StreamName", ubyte_array | uint16_array, 0, 0, 255},
    {attr::StreamDataLength, "StreamDataLength", uint32},
    {attr::ErrorReport, "ErrorReport", ubyte, Range(0, 3)},
    {attr::CharAngle, "CharAngle", sint16 | real32},
    {attr::CharCode, "CharCode", ubyte | uint16},
    {attr::CharDataSize, "CharDataSize", kUInts},
    {attr::CharScale, "CharScale", ubyte_xy | uint16_xy | real32_xy},
    {attr::CharShear, "CharShear", ubyte_xy | uint16_xy | sint16_xy | real32_xy},
    {attr::CharSize, "CharSize", ubyte | uint16 | real32, 0, 0},
    {attr::FontHeaderLength, "FontHeaderLength", ubyte | uint16},
    {attr::FontName, "FontName", ubyte_array},
    {attr::FontFormat, "FontFormat", ubyte, Values({0})},
    {attr::SymbolSet, "SymbolSet", ubyte | uint16},
    {attr::TextData, "TextData", ubyte_array | uint16_array},
    {attr::CharSubModeArray, "CharSubModeArray", ubyte_array},
    {attr::WritingMode, "WritingMode", ubyte, Range(0, 1)},
    {attr::XSpacingData, "XSpacingData", ubyte_array | uint16_array | sint16_array},
    {attr::YSpacingData, "YSpacingData", ubyte_array | uint16_array | sint16_array},
    {attr::CharBoldValue, "CharBoldValue", real32, 0, 0},
};

// These values must also stand in the values mask of their attribute in kAttributes, since this
// list gives just the class and the name. CompressMode has Range(0, 3) there, so 2 and 3 are
// allowed values that need a later class, and 0 and 1 fall back to class 1.1 in ClassOfValue. A
// new late value needs a change in both tables.
constexpr LaterValue kLaterValues[] = {
    {attr::CompressMode, 2, kClass20, "eJPEGCompression"},
    {attr::CompressMode, 3, kClass21, "eDeltaRowCompression"},
};

// The paper sizes the protocol names by number (eLetterPaper 0 to
// eJISExec 21, and the sizes later classes added).
constexpr uint8_t kNamedMediaSizes[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,
                                        14,  15,  16,  17,  18,  19,  20,  21,  42,  70,  140, 151, 185, 195,
                                        196, 197, 198, 199, 200, 202, 226, 232, 233, 234, 235, 239, 246};

// The three places between BeginSession and EndSession: 2 | 4 | 8 = 14. Comment adds
// kOutsideSession to this and so may come in all four places.
constexpr uint8_t kInSession = kSessionOnly | kDataSource | kInPage;
// A definition may come before the first page or in the middle of one, but not until a data source
// is open: 4 | 8 = 12.
constexpr uint8_t kDefinitions = kDataSource | kInPage;  // fonts, streams and patterns

// A drawing operator of a page with its attributes.
constexpr OperatorRule Draw(uint8_t code, const char* name, std::array<Use, 12> uses, uint8_t flags = 0,
                            int protocolClass = kClass11) {
  // Starting from a default rule leaves block, role, data, lengthAttr and requiredGroups at
  // "none". A row that needs one of these sets it on the returned rule, as Segments, Paint and the
  // lambdas in kOperators do. Unused entries of uses are value-initialised to attribute id 0,
  // which marks the end of the list, so a row can give fewer than twelve attributes but a
  // thirteenth does not compile.
  OperatorRule r;
  r.code = code;
  r.name = name;
  r.protocolClass = protocolClass;
  r.places = kInPage;
  r.flags = flags;
  r.uses = uses;
  return r;
}

// A shape of the current path or one painted at once.
constexpr OperatorRule Figure(uint8_t code, const char* name, std::array<Use, 12> uses) {
  // Sets the cursor without using it: the bounding box alone places the figure, so no current
  // point has to exist beforehand, and one is defined afterwards.
  return Draw(code, name, uses, kSetsCursor);
}

// LinePath, BezierPath and their relative forms: a point (or three) given
// as attributes, or NumberOfPoints points in the embedded data.
constexpr OperatorRule Segments(uint8_t code, const char* name, bool bezier) {
  // Forms 11 and 12 are choices 1 and 2 of group 1. Choice 1 brings NumberOfPoints and PointType
  // together; choice 2 brings the end point, and for a curve both control points too. Mixing them,
  // such as NumberOfPoints with EndPoint, gives two choices of one group, which the form rules do
  // not allow. Both arms name the array type because a conditional expression cannot take bare
  // braces.
  OperatorRule r = Draw(code, name,
                        bezier ? std::array<Use, 12>{Req(attr::NumberOfPoints, 11), Req(attr::PointType, 11),
                                                     Req(attr::ControlPoint1, 12), Req(attr::ControlPoint2, 12),
                                                     Req(attr::EndPoint, 12)}
                               : std::array<Use, 12>{Req(attr::NumberOfPoints, 11), Req(attr::PointType, 11),
                                                     Req(attr::EndPoint, 12)},
                        kUsesCursor | kSetsCursor);
  // Ties the embedded data to choice 1: data is due when NumberOfPoints is given, and the form
  // with EndPoint goes without it.
  r.data = Data::Points;
  // This is a bit mask, not a number of groups: 1 << 1 = 2 makes a choice of group 1 obligatory.
  // Without it, a segment operator with no attributes would satisfy the table.
  r.requiredGroups = 2;
  return r;
}

// An operator of a data block.
constexpr OperatorRule InBlock(uint8_t code, const char* name, Block block, BlockRole role,
                               std::array<Use, 12> uses = {}, Data data = Data::None, uint16_t lengthAttr = 0,
                               uint8_t places = kInPage, int protocolClass = kClass11) {
  // Like Draw, but with the block fields set and flags left at 0, so BeginImage and BeginScan add
  // their cursor flag afterwards. The parameters run from the most often to the least often given,
  // which is why the openers that may come outside a page pass Data::None and 0 just to reach
  // places.
  OperatorRule r;
  r.code = code;
  r.name = name;
  r.protocolClass = protocolClass;
  r.places = places;
  r.block = block;
  r.role = role;
  r.data = data;
  // An attribute named here must also be in uses, or it would not be allowed on the operator at
  // all. It may be optional there: BlockByteLength is, in kRasterRows, so image rows can come
  // without a stated length.
  r.lengthAttr = lengthAttr;
  r.uses = uses;
  return r;
}

// For operators whose place is not simply "in a page". The class stays at the default 1.1, and
// there is no block, flag or embedded data unless the row adds it.
constexpr OperatorRule Frame(uint8_t code, const char* name, uint8_t places, std::array<Use, 12> uses = {}) {
  OperatorRule r;
  r.code = code;
  r.name = name;
  r.places = places;
  r.uses = uses;
  return r;
}

// The colour of the brush or pen: exactly one source.
constexpr std::array<Use, 12> PaintSources(uint16_t nullAttr) {
  // Five choices of group 1, so RGBColor (11) together with GrayLevel (12) is one choice too many.
  // The optional entries share the form of the source they refine: PrimaryDepth goes with
  // PrimaryArray (13), and PatternOrigin and NewDestinationSize go with PatternSelectID (15). The
  // caller passes NullBrush or NullPen, so the brush operator does not accept the pen's attribute,
  // nor the pen operator the brush's.
  return {Req(attr::RGBColor, 11),       Req(attr::GrayLevel, 12),          Req(attr::PrimaryArray, 13),
          Opt(attr::PrimaryDepth, 13),   Req(nullAttr, 14),                 Req(attr::PatternSelectID, 15),
          Opt(attr::PatternOrigin, 15),  Opt(attr::NewDestinationSize, 15)};
}
constexpr OperatorRule Paint(uint8_t code, const char* name, uint16_t nullAttr) {
  // Group 1 by itself allows at most one source; bit 1 in requiredGroups (the value 2) makes it
  // exactly one.
  OperatorRule r = Draw(code, name, PaintSources(nullAttr));
  r.requiredGroups = 2;
  return r;
}

// All four have form 0, so they do not exclude each other, and an operator that uses this list may
// also come with none of them.
constexpr std::array<Use, 12> kObjectTypes = {Opt(attr::AllObjectTypes), Opt(attr::TextObjects),
                                              Opt(attr::VectorObjects), Opt(attr::RasterObjects)};
// Shared by the arc, chord and pie operators, in both the painted and the path forms. A change
// here reaches all five of them.
constexpr std::array<Use, 12> kArc = {Req(attr::BoundingBox), Req(attr::StartPoint), Req(attr::EndPoint),
                                      Opt(attr::ArcDirection)};
// Shared by ReadImage and ReadRastPattern, so the rows of an image and of a pattern are described
// by the same attributes.
constexpr std::array<Use, 12> kRasterRows = {Req(attr::StartLine), Req(attr::BlockHeight), Req(attr::CompressMode),
                                             Opt(attr::PadBytesMultiple), Opt(attr::BlockByteLength)};

// Rows are grouped by subject and their order carries no meaning, since FindOperatorRule goes by
// code. Rows that need fields no helper takes are built in lambdas called on the spot, still at
// compile time. BeginPage shows two independent groups: MediaSize (11) or CustomMediaSize with its
// units (12), and SimplexPageMode (21) or DuplexPageMode with an optional side (22). Its
// requiredGroups stays 0, so a page may leave out either group, but a CustomMediaSize without
// CustomMediaSizeUnits lacks a required attribute.
constexpr OperatorRule kOperators[] = {
    // Sessions, data sources and pages.
    Frame(op::BeginSession, "BeginSession", kOutsideSession,
          {Req(attr::UnitsPerMeasure), Req(attr::Measure), Opt(attr::ErrorReport)}),
    Frame(op::EndSession, "EndSession", kSessionOnly),
    Frame(op::BeginPage, "BeginPage", kDataSource,
          {Req(attr::Orientation), Opt(attr::MediaSource), Opt(attr::MediaDestination), Opt(attr::MediaType),
           Req(attr::MediaSize, 11), Req(attr::CustomMediaSize, 12), Req(attr::CustomMediaSizeUnits, 12),
           Req(attr::SimplexPageMode, 21), Req(attr::DuplexPageMode, 22), Opt(attr::DuplexPageSide, 22)}),
    Frame(op::EndPage, "EndPage", kInPage, {Opt(attr::PageCopies)}),
    [] {
      // The list of uses is empty here, which for another operator means that it takes no
      // attributes. kAnyAttributes is what lifts that judgement, and Data::Optional accepts the
      // operator with or without embedded data.
      OperatorRule r = Frame(op::VendorUnique, "VendorUnique", kInSession);
      r.flags = kAnyAttributes;
      r.data = Data::Optional;
      return r;
    }(),
    Frame(op::Comment, "Comment", kOutsideSession | kInSession, {Opt(attr::CommentData)}),
    Frame(op::OpenDataSource, "OpenDataSource", kSessionOnly, {Req(attr::SourceType), Req(attr::DataOrg)}),
    Frame(op::CloseDataSource, "CloseDataSource", kDataSource),
    // Fonts.
    InBlock(op::BeginFontHeader, "BeginFontHeader", Block::FontHeader, BlockRole::Opens, {Req(attr::FontName), Req(attr::FontFormat)},
            Data::None, 0, kDefinitions),
    InBlock(op::ReadFontHeader, "ReadFontHeader", Block::FontHeader, BlockRole::Reads, {Req(attr::FontHeaderLength)}, Data::Required,
            attr::FontHeaderLength),
    InBlock(op::EndFontHeader, "EndFontHeader", Block::FontHeader, BlockRole::Ends),
    InBlock(op::BeginChar, "BeginChar", Block::Char, BlockRole::Opens, {Req(attr::FontName)}, Data::None, 0, kDefinitions),
    InBlock(op::ReadChar, "ReadChar", Block::Char, BlockRole::Reads, {Req(attr::CharCode), Req(attr::CharDataSize)}, Data::Required,
            attr::CharDataSize),
    InBlock(op::EndChar, "EndChar", Block::Char, BlockRole::Ends),
    Frame(op::RemoveFont, "RemoveFont", kDefinitions, {Req(attr::FontName)}),
    Draw(op::SetCharAttributes, "SetCharAttributes", {Req(attr::WritingMode)}, 0, kClass20),
    Draw(op::SetDefaultGS, "SetDefaultGS", {}),
    Draw(op::SetColorTreatment, "SetColorTreatment", kObjectTypes, 0, kClass20),
    // Streams.
    InBlock(op::BeginStream, "BeginStream", Block::Stream, BlockRole::Opens, {Req(attr::StreamName)}, Data::None, 0, kDefinitions),
    InBlock(op::ReadStream, "ReadStream", Block::Stream, BlockRole::Reads, {Req(attr::StreamDataLength)}, Data::Required,
            attr::StreamDataLength),
    InBlock(op::EndStream, "EndStream", Block::Stream, BlockRole::Ends),
    Frame(op::ExecStream, "ExecStream", kDefinitions, {Req(attr::StreamName)}),
    Frame(op::RemoveStream, "RemoveStream", kInPage, {Req(attr::StreamName)}),
    // The graphics state.
    Draw(op::PopGS, "PopGS", {}),
    Draw(op::PushGS, "PushGS", {}),
    Draw(op::SetClipReplace, "SetClipReplace", {Req(attr::ClipRegion)}),
    Paint(op::SetBrushSource, "SetBrushSource", attr::NullBrush),
    Draw(op::SetCharAngle, "SetCharAngle", {Req(attr::CharAngle)}),
    Draw(op::SetCharScale, "SetCharScale", {Req(attr::CharScale)}),
    Draw(op::SetCharShear, "SetCharShear", {Req(attr::CharShear)}),
    Draw(op::SetClipIntersect, "SetClipIntersect", {Req(attr::ClipRegion)}),
    Draw(op::SetClipRectangle, "SetClipRectangle", {Req(attr::ClipRegion), Req(attr::BoundingBox)}),
    Draw(op::SetClipToPage, "SetClipToPage", {}),
    Draw(op::SetColorSpace, "SetColorSpace",
         {Req(attr::ColorSpace), Req(attr::PaletteDepth, 11), Req(attr::PaletteData, 11)}),
    Draw(op::SetCursor, "SetCursor", {Req(attr::Point)}, kSetsCursor),
    Draw(op::SetCursorRel, "SetCursorRel", {Req(attr::Point)}, kUsesCursor | kSetsCursor),
    [] {
      // Either DeviceMatrix (11) or the three attributes that describe a dither matrix (12).
      // DitherOrigin has form 0 and so may accompany either choice.
      OperatorRule r = Draw(op::SetHalftoneMethod, "SetHalftoneMethod",
                            {Req(attr::DeviceMatrix, 11), Req(attr::DitherMatrixDataType, 12),
                             Req(attr::DitherMatrixSize, 12), Req(attr::DitherMatrixDepth, 12),
                             Opt(attr::DitherOrigin)});
      // A rule has one data setting for all its choices, so Optional has to cover the operator
      // both with and without embedded data.
      r.data = Data::Optional;
      return r;
    }(),
    Draw(op::SetFillMode, "SetFillMode", {Req(attr::FillMode)}),
    Draw(op::SetFont, "SetFont", {Req(attr::FontName), Req(attr::CharSize), Req(attr::SymbolSet)}),
    [] {
      // DashOffset shares form 11 with LineDashStyle, so an offset cannot be combined with
      // SolidLine.
      OperatorRule r = Draw(op::SetLineDash, "SetLineDash",
                            {Req(attr::LineDashStyle, 11), Opt(attr::DashOffset, 11), Req(attr::SolidLine, 12)});
      // Bit 1: either a dash pattern or SolidLine must be given, as an operator with neither would
      // say nothing about the line.
      r.requiredGroups = 2;
      return r;
    }(),
    Draw(op::SetLineCap, "SetLineCap", {Req(attr::LineCapStyle)}),
    Draw(op::SetLineJoin, "SetLineJoin", {Req(attr::LineJoinStyle)}),
    Draw(op::SetMiterLimit, "SetMiterLimit", {Req(attr::MiterLength)}),
    Draw(op::SetPageDefaultCTM, "SetPageDefaultCTM", {}),
    Draw(op::SetPageOrigin, "SetPageOrigin", {Req(attr::PageOrigin)}),
    Draw(op::SetPageRotation, "SetPageRotation", {Req(attr::PageAngle)}),
    [] {
      // The scale comes directly as PageScale, or through Measure and UnitsPerMeasure, which must
      // then both be present. Giving Measure alone picks choice 2 and leaves its other required
      // attribute missing.
      OperatorRule r = Draw(op::SetPageScale, "SetPageScale",
                            {Req(attr::PageScale, 11), Req(attr::Measure, 12), Req(attr::UnitsPerMeasure, 12)});
      r.requiredGroups = 2;
      return r;
    }(),
    Draw(op::SetPaintTxMode, "SetPaintTxMode", {Req(attr::TxMode)}),
    Paint(op::SetPenSource, "SetPenSource", attr::NullPen),
    Draw(op::SetPenWidth, "SetPenWidth", {Req(attr::PenWidth)}),
    Draw(op::SetROP, "SetROP", {Req(attr::ROP3)}),
    Draw(op::SetSourceTxMode, "SetSourceTxMode", {Req(attr::TxMode)}),
    Draw(op::SetCharBoldValue, "SetCharBoldValue", {Req(attr::CharBoldValue)}),
    Draw(op::SetNeutralAxis, "SetNeutralAxis", kObjectTypes, 0, kClass30),
    Draw(op::SetClipMode, "SetClipMode", {Req(attr::ClipMode)}),
    Draw(op::SetPathToClip, "SetPathToClip", {}),
    Draw(op::SetCharSubMode, "SetCharSubMode", {Req(attr::CharSubModeArray)}),
    Draw(op::BeginUserDefinedLineCap, "BeginUserDefinedLineCap", {}, 0, kClass30),
    Draw(op::EndUserDefinedLineCap, "EndUserDefinedLineCap", {}, 0, kClass30),
    // Paths and shapes.
    Draw(op::CloseSubPath, "CloseSubPath", {}),
    Draw(op::NewPath, "NewPath", {}),
    Draw(op::PaintPath, "PaintPath", {}),
    Figure(op::ArcPath, "ArcPath", kArc),
    Draw(op::SetColorTrapping, "SetColorTrapping", kObjectTypes, 0, kClass30),
    Segments(op::BezierPath, "BezierPath", true),
    Draw(op::SetAdaptiveHalftoning, "SetAdaptiveHalftoning", kObjectTypes, 0, kClass21),
    Segments(op::BezierRelPath, "BezierRelPath", true),
    Figure(op::Chord, "Chord", kArc),
    Figure(op::ChordPath, "ChordPath", kArc),
    Figure(op::Ellipse, "Ellipse", {Req(attr::BoundingBox)}),
    Figure(op::EllipsePath, "EllipsePath", {Req(attr::BoundingBox)}),
    Segments(op::LinePath, "LinePath", false),
    Segments(op::LineRelPath, "LineRelPath", false),
    Figure(op::Pie, "Pie", kArc),
    Figure(op::PiePath, "PiePath", kArc),
    Figure(op::Rectangle, "Rectangle", {Req(attr::BoundingBox)}),
    Figure(op::RectanglePath, "RectanglePath", {Req(attr::BoundingBox)}),
    Figure(op::RoundRectangle, "RoundRectangle", {Req(attr::BoundingBox), Req(attr::EllipseDimension)}),
    Figure(op::RoundRectanglePath, "RoundRectanglePath", {Req(attr::BoundingBox), Req(attr::EllipseDimension)}),
    // Text.
    Draw(op::Text, "Text", {Req(attr::TextData), Opt(attr::XSpacingData), Opt(attr::YSpacingData)},
         kUsesCursor | kSetsCursor),
    Draw(op::TextPath, "TextPath", {Req(attr::TextData), Opt(attr::XSpacingData), Opt(attr::YSpacingData)},
         kUsesCursor | kSetsCursor),
    // Images, raster patterns and scan lines.
    [] {
      // DestinationSize (11) and DestinationBox (12) are alternatives, and line by line the
      // remaining attributes are required with either. BeginRastPattern differs: it takes
      // DestinationSize alone and may come outside a page.
      OperatorRule r = InBlock(op::BeginImage, "BeginImage", Block::Image, BlockRole::Opens,
                               {Req(attr::ColorMapping), Req(attr::ColorDepth), Req(attr::SourceWidth),
                                Req(attr::SourceHeight), Req(attr::DestinationSize, 11),
                                Req(attr::DestinationBox, 12)});
      // A current point must exist before the image begins. kSetsCursor is absent, so the image is
      // not counted as defining one.
      r.flags = kUsesCursor;
      r.requiredGroups = 2;
      return r;
    }(),
    InBlock(op::ReadImage, "ReadImage", Block::Image, BlockRole::Reads, kRasterRows, Data::Required, attr::BlockByteLength),
    InBlock(op::EndImage, "EndImage", Block::Image, BlockRole::Ends),
    InBlock(op::BeginRastPattern, "BeginRastPattern", Block::Pattern, BlockRole::Opens,
            {Req(attr::ColorMapping), Req(attr::ColorDepth), Req(attr::SourceWidth), Req(attr::SourceHeight),
             Req(attr::DestinationSize), Req(attr::PatternDefineID), Opt(attr::PatternPersistence)},
            Data::None, 0, kDefinitions),
    InBlock(op::ReadRastPattern, "ReadRastPattern", Block::Pattern, BlockRole::Reads, kRasterRows, Data::Required, attr::BlockByteLength),
    InBlock(op::EndRastPattern, "EndRastPattern", Block::Pattern, BlockRole::Ends),
    [] {
      // Takes no attributes, so the current point is the one thing it needs from earlier
      // operators. The ScanLineRel operators inside the block must carry embedded data, and with
      // lengthAttr at 0 no attribute states its length.
      OperatorRule r = InBlock(op::BeginScan, "BeginScan", Block::Scan, BlockRole::Opens);
      r.flags = kUsesCursor;
      return r;
    }(),
    InBlock(op::EndScan, "EndScan", Block::Scan, BlockRole::Ends),
    InBlock(op::ScanLineRel, "ScanLineRel", Block::Scan, BlockRole::Reads, {Opt(attr::NumberOfScanLines)}, Data::Required),
    [] {
      // Must carry embedded data although no attribute is allowed on it, so nothing in the rule
      // gives a length to compare that data with.
      OperatorRule r = Draw(op::PassThrough, "PassThrough", {}, 0, kClass30);
      r.data = Data::Required;
      return r;
    }(),
};

// Every operator byte and attribute id appears once, and every id is below 256.
constexpr bool Unique() {
  // FindAttributeRule fills a table of 256 entries by id without a bounds check, and ids are 16
  // bits wide, so a larger one would write past its end. Operator codes need no such test because
  // they are uint8_t.
  for (const auto& a : kAttributes)
    if (a.id > 255) return false;
  // Compares each pair once, k starting after i. Two rows with the same code would otherwise go
  // unnoticed: the later one would replace the earlier in FindOperatorRule's table. The quadratic
  // cost falls on the compiler, not on a running job.
  for (size_t i = 0; i < std::size(kOperators); ++i)
    for (size_t k = i + 1; k < std::size(kOperators); ++k)
      if (kOperators[i].code == kOperators[k].code) return false;
  for (size_t i = 0; i < std::size(kAttributes); ++i)
    for (size_t k = i + 1; k < std::size(kAttributes); ++k)
      if (kAttributes[i].id == kAttributes[k].id) return false;
  return true;
}
// Stops the build when a new row repeats a code or an id, or has an id above 255. The lookup
// functions below depend on this.
static_assert(Unique());

}  // namespace

// Every operator is looked up for every operator of a job: by byte.
const OperatorRule* FindOperatorRule(uint8_t code) {
  // Built on the first call and only read afterwards; the language makes this initialisation
  // happen once even when threads call together. The entries point into kOperators, which lives as
  // long as the program, so callers may keep the pointers and must not free them.
  static const auto byCode = [] {
    std::array<const OperatorRule*, 256> t{};
    for (const auto& r : kOperators) t[r.code] = &r;
    return t;
  }();
  // A uint8_t cannot index past 256 entries. A byte without a rule answers nullptr, since t{}
  // starts out all null, so callers have to test the result.
  return byCode[code];
}

// Answers nullptr both for an id that has no rule and for one beyond the table.
const AttributeRule* FindAttributeRule(uint16_t id) {
  static const auto byId = [] {
    std::array<const AttributeRule*, 256> t{};
    for (const auto& r : kAttributes) t[r.id] = &r;
    return t;
  }();
  // An id is 16 bits wide, so one of 256 or more, for example 300, must be caught before it is
  // used as an index.
  return id < byId.size() ? byId[id] : nullptr;
}

// These four give the tables as half-open pointer ranges in the order of their rows, for callers
// that walk every rule instead of looking one up.
const OperatorRule* OperatorRulesBegin() { return std::begin(kOperators); }
const OperatorRule* OperatorRulesEnd() { return std::end(kOperators); }
const AttributeRule* AttributeRulesBegin() { return std::begin(kAttributes); }
const AttributeRule* AttributeRulesEnd() { return std::end(kAttributes); }

// CompressMode 3 answers 21 and the name "eDeltaRowCompression"; CompressMode 1 answers 11. A
// value the attribute does not allow also answers 11, so this does not replace the test against
// the values mask.
int ClassOfValue(uint16_t attr, int value, const char** name) {
  for (const auto& v : kLaterValues)
    if (v.attr == attr && v.value == value) {
      // The name is written on a match alone, and a caller that does not want it may pass null.
      // Without a match *name keeps what it held, so the caller should set it beforehand.
      if (name) *name = v.name;
      return v.protocolClass;
    }
  return kClass11;
}

// The comparison is made in double, and a uint8_t converts exactly, so a fraction such as 3.5 or a
// number above 255 matches nothing instead of being cut down to a listed size. 21 and 42 are
// found; 22 is not.
bool NamedMediaSize(double value) {
  for (uint8_t v : kNamedMediaSizes)
    if (value == v) return true;
  return false;
}

// Walks the bits in the order TypeBit lays them out, 4 shapes of 6 types, that is bits 0 to 23.
// The text therefore follows the enumerators, not the order in which a rule lists its types. An
// empty set gives an empty string.
std::string TypeSetText(TypeSet types) {
  std::string s;
  for (int shape = 0; shape < 4; ++shape)
    for (int t = 0; t < 6; ++t)
      if (types & TypeBit(static_cast<Shape>(shape), static_cast<Type>(t))) {
        if (!s.empty()) s += ", ";
        s += TypeName(static_cast<Type>(t), static_cast<Shape>(shape));
      }
  // Turns the last separator into " or ", so three names read "a, b or c". With one name or none
  // there is no separator and the text stays as it is. This relies on the type names not
  // containing ", " themselves.
  const size_t last = s.rfind(", ");
  if (last != std::string::npos) s.replace(last, 2, " or ");
  return s;
}

// Undoes the class * 10 + revision form: 21 / 10 = 2 and 21 % 10 = 1 give "2.1". The form has room
// for a single revision digit.
std::string ClassText(int protocolClass) {
  char b[16];
  std::snprintf(b, sizeof b, "%d.%d", protocolClass / 10, protocolClass % 10);
  return b;
}

}  // namespace pxl

// The movie being edited as the import reads and changes it: the host application, the movie
// with its properties and handlers, cast libraries and members, and the score.
#pragma once

#include "host/abi.h"

// {AC401B78-0000-FA7D-0000-0800072C6326}
constexpr Guid kHostApplicationId = {0xAC401B78, 0x0000, 0xFA7D,
                                     {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};

struct CastMember;
struct CastMemberOps {
  LM_OBJECT_OPS(CastMember);
  // Reads a property; *out is the caller's value.
  ResultCode(HOSTCALL* GetMemberProp)(CastMember* self, HostSymbol name, HostValue* out);
  // Writes a property; the value stays the caller's.
  ResultCode(HOSTCALL* SetMemberProp)(CastMember* self, HostSymbol name, const HostValue* value);
  UnusedSlot slot5, slot6;
  // Gives the member its media; the value stays the caller's.
  ResultCode(HOSTCALL* AttachMedia)(CastMember* self, const HostValue* media);
};
struct CastMember {
  const CastMemberOps* ops;
};
LM_SLOT(CastMemberOps, GetMemberProp, 3);
LM_SLOT(CastMemberOps, SetMemberProp, 4);
LM_SLOT(CastMemberOps, AttachMedia, 7);

struct CastLibrary;
struct CastLibraryOps {
  LM_OBJECT_OPS(CastLibrary);
  UnusedSlot slot3, slot4, slot5, slot6, slot7, slot8, slot9;
  // Gives the first free member number after `number` into the caller's *next.
  ResultCode(HOSTCALL* NextFreeMember)(CastLibrary* self, int32_t number, int32_t* next);
  UnusedSlot slot11, slot12;
  // Gives the member at `number`, holding one reference for the caller; none when empty.
  ResultCode(HOSTCALL* GetMember)(CastLibrary* self, int32_t number, CastMember** out);
  // Creates an empty member of the type symbol at `number`.
  ResultCode(HOSTCALL* CreateMember)(CastLibrary* self, int32_t number, HostSymbol type);
};
struct CastLibrary {
  const CastLibraryOps* ops;
};
LM_SLOT(CastLibraryOps, NextFreeMember, 10);
LM_SLOT(CastLibraryOps, GetMember, 13);
LM_SLOT(CastLibraryOps, CreateMember, 14);

struct ScoreSprite;
struct ScoreSpriteOps {
  LM_OBJECT_OPS(ScoreSprite);
  // Reads a property; *out is the caller's value.
  ResultCode(HOSTCALL* GetSpriteProp)(ScoreSprite* self, HostSymbol name, HostValue* out);
  // Writes a property; the value stays the caller's.
  ResultCode(HOSTCALL* SetSpriteProp)(ScoreSprite* self, HostSymbol name, const HostValue* value);
};
struct ScoreSprite {
  const ScoreSpriteOps* ops;
};
LM_SLOT(ScoreSpriteOps, GetSpriteProp, 3);
LM_SLOT(ScoreSpriteOps, SetSpriteProp, 4);

// Score edits: choose the edit frame, begin, change its cells, store it (the edit frame moves on
// by one), end, commit.
struct ScoreAccess;
struct ScoreAccessOps {
  LM_OBJECT_OPS(ScoreAccess);
  UnusedSlot slot3, slot4;
  ResultCode(HOSTCALL* CommitScoreEdits)(ScoreAccess* self);
  UnusedSlot slot6, slot7, slot8;
  ResultCode(HOSTCALL* BeginFrameEdits)(ScoreAccess* self);
  ResultCode(HOSTCALL* EndFrameEdits)(ScoreAccess* self);
  ResultCode(HOSTCALL* SetEditFrame)(ScoreAccess* self, int32_t frame);
  UnusedSlot slot12;
  // Sets one edit option; the option word stays the caller's and is read during the call.
  ResultCode(HOSTCALL* SetScoreEditOption)(ScoreAccess* self, const int32_t* option);
  ResultCode(HOSTCALL* StoreFrame)(ScoreAccess* self);
  UnusedSlot slot15, slot16, slot17, slot18;
  // Gives the edit frame's frame-script cell, holding one reference for the caller.
  ResultCode(HOSTCALL* GetScriptSprite)(ScoreAccess* self, ScoreSprite** out);
  UnusedSlot slot20;
  // Gives the edit frame's cell in sprite channel `channel`, holding one reference for the caller.
  ResultCode(HOSTCALL* GetChannelSprite)(ScoreAccess* self, int32_t channel, ScoreSprite** out);
};
struct ScoreAccess {
  const ScoreAccessOps* ops;
};
LM_SLOT(ScoreAccessOps, CommitScoreEdits, 5);
LM_SLOT(ScoreAccessOps, BeginFrameEdits, 9);
LM_SLOT(ScoreAccessOps, EndFrameEdits, 10);
LM_SLOT(ScoreAccessOps, SetEditFrame, 11);
LM_SLOT(ScoreAccessOps, SetScoreEditOption, 13);
LM_SLOT(ScoreAccessOps, StoreFrame, 14);
LM_SLOT(ScoreAccessOps, GetScriptSprite, 19);
LM_SLOT(ScoreAccessOps, GetChannelSprite, 21);

struct Movie;
struct MovieOps {
  LM_OBJECT_OPS(Movie);
  // Reads a property; *out is the caller's value.
  ResultCode(HOSTCALL* GetMovieProp)(Movie* self, HostSymbol name, HostValue* out);
  // Writes a property; the value stays the caller's.
  ResultCode(HOSTCALL* SetMovieProp)(Movie* self, HostSymbol name, const HostValue* value);
  UnusedSlot slot5, slot6, slot7;
  // Calls a movie handler with `count` arguments; *result, when given, is the caller's value.
  ResultCode(HOSTCALL* CallHandler)(Movie* self, HostSymbol handler, int32_t count,
                                    const HostValue* arguments, HostValue* result);
  UnusedSlot slot9;
  // Gives cast library `number`, holding one reference for the caller.
  ResultCode(HOSTCALL* GetCastLibrary)(Movie* self, int32_t number, CastLibrary** out);
  UnusedSlot slot11, slot12, slot13, slot14, slot15, slot16, slot17, slot18, slot19, slot20,
      slot21, slot22, slot23;
  // Gives the movie's score, holding one reference for the caller.
  ResultCode(HOSTCALL* GetScoreAccess)(Movie* self, ScoreAccess** out);
};
struct Movie {
  const MovieOps* ops;
};
LM_SLOT(MovieOps, GetMovieProp, 3);
LM_SLOT(MovieOps, SetMovieProp, 4);
LM_SLOT(MovieOps, CallHandler, 8);
LM_SLOT(MovieOps, GetCastLibrary, 10);
LM_SLOT(MovieOps, GetScoreAccess, 24);

struct HostApplication;
struct HostApplicationOps {
  LM_OBJECT_OPS(HostApplication);
  UnusedSlot slot3, slot4, slot5;
  // Gives the movie being edited, holding one reference for the caller.
  ResultCode(HOSTCALL* GetActiveMovie)(HostApplication* self, Movie** out);
};
struct HostApplication {
  const HostApplicationOps* ops;
};
LM_SLOT(HostApplicationOps, GetActiveMovie, 6);
template <>
struct IidOf<HostApplication> {
  static constexpr Guid value = kHostApplicationId;
};

// {5B0D82A6-3257-11D0-A222-00A02453444C}
constexpr Guid kAssetCallbackId = {0x5B0D82A6, 0x3257, 0x11D0,
                                   {0xA2, 0x22, 0x00, 0xA0, 0x24, 0x53, 0x44, 0x4C}};
// {ACC33F91-0137-24E7-0000-080007FC20C1}
constexpr Guid kImportTargetId = {0xACC33F91, 0x0137, 0x24E7,
                                  {0x00, 0x00, 0x08, 0x00, 0x07, 0xFC, 0x20, 0xC1}};

// Where new members go; only the second field (the member number) is used.
struct InsertionPoint {
  int32_t castLib;
  int32_t member;
};
static_assert(sizeof(InsertionPoint) == 8 && offsetof(InsertionPoint, member) == 4);

// The host's callback for the asset; its lookup gives the ImportTarget.
struct AssetCallback;
struct AssetCallbackOps {
  LM_OBJECT_OPS(AssetCallback);
};
struct AssetCallback {
  const AssetCallbackOps* ops;
};
template <>
struct IidOf<AssetCallback> {
  static constexpr Guid value = kAssetCallbackId;
};

struct ImportTarget;
struct ImportTargetOps {
  LM_OBJECT_OPS(ImportTarget);
  UnusedSlot slot3, slot4;
  // Fills the caller's record with where the import's members go.
  ResultCode(HOSTCALL* GetInsertionPoint)(ImportTarget* self, InsertionPoint* out);
};
struct ImportTarget {
  const ImportTargetOps* ops;
};
LM_SLOT(ImportTargetOps, GetInsertionPoint, 5);
template <>
struct IidOf<ImportTarget> {
  static constexpr Guid value = kImportTargetId;
};

/*
 * Binds a particulate badge booking to its ParticleBadge detail row with colour and vehicle data.
 * Booking, rewriting and both kinds of removal go through the base class, which pairs the detail
 * row with the inventory row by BIID.
 */
#include "Tparticlebadge.h"

TParticleBadge::TParticleBadge() {
  TableName = "ParticleBadge";
  BadgeTypeID = btParticleBadge;
}

void TParticleBadge::ToFields() {
  SetIntField("BIID", BIID);
  SetIntField("Color", Color);
  SetIntField("VehicleID", VehicleID);
  SetIntField("Country", Country);
  SetField("KBA1", KBA1);
  SetIntField("VehicleType", VehicleType);
  SetIntField("EngineType", EngineType);
}

TLoadResult TParticleBadge::LoadByBIID() {
  // The column list must name each column read below; the members are assigned only once the row
  // is there.
  if (const TLoadResult row =
          LoadWithDetail("ID, Color, VehicleID, Country, KBA1, VehicleType, EngineType", "BIID");
      !row)
    return row;
  Color = FieldInt("Color");
  VehicleID = FieldInt("VehicleID");
  Country = FieldInt("Country");
  KBA1 = FieldText("KBA1");
  VehicleType = FieldInt("VehicleType");
  EngineType = FieldInt("EngineType");
  ID = FieldInt("ID");
  return TLoadResult::Loaded;
}

bool TParticleBadge::InsertBadge() { return InsertWithDetail(btParticleBadge); }

bool TParticleBadge::UpdateBadge() { return UpdateWithDetail(btParticleBadge, "BIID"); }

bool TParticleBadge::DeleteBadge() { return DeleteInventory(); }

bool TParticleBadge::Remove() { return RemoveWithDetail(); }

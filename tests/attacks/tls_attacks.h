#pragma once

/*!
 * \file
 * The cases of tst_station_attacks about the station's TLS: its own key
 * material, its handshakes under silent peers, and what a plant's scan of
 * its API finds. Each is the body of one test function of
 * tst_station_attacks, reporting through Qt Test's macros.
 */
namespace StationTest::TlsAttacks {

//! Two fresh stations: each made its own material, each refuses the other's client, until each trusts the other.
void stationsOfTheirOwnMaterial();
//! A plant's CA on the API server's page: its clients answered, all others refused; material that does not load said.
void plantCertificatesOrNothing();
//! Silent TLS peers of one address cost a legitimate client no time.
void silentTlsPeersCostNoOtherClientTime();
//! The API as a plant's scan sees it: TLS 1.2 and 1.3, AEAD only, no PSK, the station's names, the CAs asked for.
void tlsAsAPlantScansIt();

} // namespace StationTest::TlsAttacks

// The private requests of the client drivers TARNEX, MIRVA and BRENNIK: GetClientInfo
// calls to a driver's handle whose packet carries a subfunction code of 0x80 or above and
// is answered in place. Each request has one exact packet length.
#pragma once

#include <cstdint>

// The drivers' names, as ZORPGethClient knows them.
constexpr const char* TARNEX_CLIENT = "TARNEX";
constexpr const char* MIRVA_CLIENT = "MIRVA";
constexpr const char* BRENNIK_CLIENT = "BRENNIK";

// Packet header: MaxLen 0, InfoLen 2, Attributes 4 with the subfunction in its high byte.
constexpr uint16_t REQUEST_HEADER_LENGTH = 6;
constexpr uint16_t REQUEST_SUBFUNCTION_OFFSET = 5;

// Subfunction codes, with the drivers that answer them, and their packet lengths.
constexpr uint8_t DRIVE_ALLOCATION_REQUEST = 0xA1;  // TARNEX
constexpr uint16_t DRIVE_ALLOCATION_LENGTH = 21;
constexpr uint8_t DRIVE_GEOMETRY_REQUEST = 0xA7;  // TARNEX
constexpr uint16_t DRIVE_GEOMETRY_LENGTH = 16;
constexpr uint8_t DRIVE_FLAG_REQUEST = 0xAA;  // TARNEX
constexpr uint16_t DRIVE_FLAG_LENGTH = 9;
constexpr uint8_t IDENTIFY_REQUEST = 0xAB;  // TARNEX, BRENNIK
constexpr uint16_t IDENTIFY_LENGTH = 140;
constexpr uint8_t READ_VERIFY_REQUEST = 0xB1;  // MIRVA
constexpr uint16_t READ_VERIFY_LENGTH = 8;
constexpr uint8_t FTL_SUPPORT_REQUEST = 0xBA;  // BRENNIK
constexpr uint16_t FTL_SUPPORT_LENGTH = 8;
constexpr uint8_t CARD_SIZE_REQUEST = 0xBB;  // BRENNIK
constexpr uint16_t CARD_SIZE_LENGTH = 18;
constexpr uint8_t SET_PRIVATE_FLAG_REQUEST = 0xC1;  // BRENNIK
constexpr uint16_t SET_PRIVATE_FLAG_LENGTH = 12;
constexpr uint8_t QUERY_PRIVATE_FLAG_REQUEST = 0xC2;  // BRENNIK
constexpr uint16_t QUERY_PRIVATE_FLAG_LENGTH = 12;

// The identify reply's data, and its media types (also ZORPGetCardMediaType's).
constexpr uint16_t IDENTIFY_DATA_SIZE = 128;
constexpr uint16_t MEDIA_UNSUPPORTED = 0x01;
constexpr uint16_t MEDIA_FLASH = 5;
constexpr uint16_t MEDIA_SRAM = 6;
constexpr uint16_t MEDIA_ATA = 0xFE;

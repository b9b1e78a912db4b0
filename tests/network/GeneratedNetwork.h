#pragma once
// A generated network for the network editor at volume, made by the server from a
// sequence (run it through the administrative route, TestDb::runScript): node i at a
// grid point (latitude 37 + (i mod 100) / 1000, longitude 127 + (i div 100) / 1000),
// link i from node i to node i + 1 over three points 0.0001 apart beyond node i's
// place, and the stored node and link layers made from the same rows, in the CP949
// code page as the console stores them. The network tables are emptied first.
#include <QString>

inline QString GeneratedNetworkScript(int links)
{
    return QStringLiteral(
               "DELETE FROM SCS_M_LINK_DETAIL; DELETE FROM SCS_M_LINK; DELETE FROM SCS_M_NODE; DELETE FROM SCS_M_TFDT; "
               "DELETE FROM SCS_M_LAYER; "
               "INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) SELECT seq, CONCAT('N', seq), "
               "37 + (seq MOD 100) * 0.001, 127 + (seq DIV 100) * 0.001 FROM seq_1_to_%2; "
               "INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH) SELECT seq, seq, seq + 1, "
               "'LineString', 120 FROM seq_1_to_%1; "
               "INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) SELECT L.seq, P.seq, 1, "
               "37 + (L.seq MOD 100) * 0.001 + P.seq * 0.0001, 127 + (L.seq DIV 100) * 0.001 + P.seq * 0.0001 "
               "FROM seq_1_to_%1 L JOIN seq_1_to_3 P; "
               "SET SESSION group_concat_max_len = 268435456; "
               "INSERT INTO SCS_M_LAYER (LAYER_NAME, GEOJSON) SELECT 'NODE', CONVERT(CONCAT("
               "'{\"type\":\"FeatureCollection\",\"features\":[', GROUP_CONCAT(CONCAT('{\"type\":\"Feature\",\"properties\":"
               "{\"NODE_ID\":\"', seq, '\",\"NODE_NAME\":\"N', seq, '\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":[', "
               "127 + (seq DIV 100) * 0.001, ',', 37 + (seq MOD 100) * 0.001, ']}}') ORDER BY seq SEPARATOR ','), ']}') "
               "USING euckr) FROM seq_1_to_%2; "
               "INSERT INTO SCS_M_LAYER (LAYER_NAME, GEOJSON) SELECT 'LINK', CONVERT(CONCAT("
               "'{\"type\":\"FeatureCollection\",\"features\":[', GROUP_CONCAT(CONCAT('{\"type\":\"Feature\",\"properties\":"
               "{\"LINK_ID\":\"', seq, '\",\"F_NODE\":\"', seq, '\",\"T_NODE\":\"', seq + 1, '\",\"ROAD_NAME\":\"-\"},"
               "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[', CONCAT_WS(',', "
               "CONCAT('[', 127 + (seq DIV 100) * 0.001 + 0.0001, ',', 37 + (seq MOD 100) * 0.001 + 0.0001, ']'), "
               "CONCAT('[', 127 + (seq DIV 100) * 0.001 + 0.0002, ',', 37 + (seq MOD 100) * 0.001 + 0.0002, ']'), "
               "CONCAT('[', 127 + (seq DIV 100) * 0.001 + 0.0003, ',', 37 + (seq MOD 100) * 0.001 + 0.0003, ']')), "
               "']}}') ORDER BY seq SEPARATOR ','), ']}') USING euckr) FROM seq_1_to_%1")
        .arg(links)
        .arg(links + 1);
}

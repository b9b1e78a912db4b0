var nodeGeoJson = 
{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:OGC:1.3:CRS84"}},"features":[{"type":"Feature","properties":{"NODE_ID":"205","NODE_NAME":"광화문 사거리"},"geometry":{"type":"Point","coordinates":[126.9769,37.5759]}}]};

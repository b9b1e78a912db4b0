-- The rights of the console's database account, on the centre schema only. Run by
-- the database administrator with the centre schema as the current database, e.g.
--   mariadb -u root scsdb < grants.sql
-- after replacing scs with the console's account (README.md, "What it does not do").
-- Statements the console runs and what they need:
--   SELECT                   every window and list; information_schema (the
--                            start-up check) shows the schema's own objects
--   INSERT, UPDATE, DELETE   saves of the editors and tools, the operator event log,
--                            the login (password date, bookmarks)
--   CREATE TEMPORARY TABLES  a history list sorted by the operator (a session's own
--                            table, gone with the session)
-- An older schema that lacks tables, columns or indexes is brought up to date at
-- start-up, which needs CREATE, ALTER and INDEX: load schema.sql as the
-- administrator instead.
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES ON * TO 'scs'@'localhost';
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES ON * TO 'scs'@'127.0.0.1';

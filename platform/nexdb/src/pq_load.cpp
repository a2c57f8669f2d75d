// The server's client library, loaded when a server folder is first
// reached. Linked in, it and the thirty-odd libraries it needs (TLS,
// Kerberos, LDAP) were loaded and relocated at every start of every
// program, on local folders too, for about a third of the program's start.
//
// A call added to the engine needs its line here: the link says which is
// missing.
//
// Without the library a connection is never made: the connect gives none,
// and the calls that take one say it is bad, so a server folder fails to
// open as when its server does not answer; local folders never notice.

#include <libpq-fe.h>
#include <lazyload.h>

LAZYLOAD_LIBRARY(PqSymbol, NEXDB_LIBPQ_SONAME)

namespace {
char notLoaded[] = "the database server's client library (" NEXDB_LIBPQ_SONAME ") cannot be loaded";
}  // namespace

#define NX_PQ(ret, name, params, args, fallback) LAZYLOAD_CALL(PqSymbol, ret, name, params, args, fallback)

NX_PQ(PGconn*, PQconnectdbParams, (const char* const* keywords, const char* const* values, int expand_dbname),
      (keywords, values, expand_dbname), nullptr)
NX_PQ(void, PQfinish, (PGconn * conn), (conn), void())
NX_PQ(ConnStatusType, PQstatus, (const PGconn* conn), (conn), CONNECTION_BAD)
NX_PQ(PGTransactionStatusType, PQtransactionStatus, (const PGconn* conn), (conn), PQTRANS_UNKNOWN)
NX_PQ(char*, PQerrorMessage, (const PGconn* conn), (conn), notLoaded)
NX_PQ(char*, PQescapeIdentifier, (PGconn * conn, const char* str, size_t len), (conn, str, len), nullptr)
NX_PQ(void, PQfreemem, (void* ptr), (ptr), void())
NX_PQ(PGresult*, PQexec, (PGconn * conn, const char* query), (conn, query), nullptr)
NX_PQ(PGresult*, PQexecParams,
      (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
       const int* paramLengths, const int* paramFormats, int resultFormat),
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat), nullptr)
NX_PQ(int, PQsendQueryParams,
      (PGconn * conn, const char* command, int nParams, const Oid* paramTypes, const char* const* paramValues,
       const int* paramLengths, const int* paramFormats, int resultFormat),
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat), 0)
NX_PQ(int, PQsendPrepare,
      (PGconn * conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes),
      (conn, stmtName, query, nParams, paramTypes), 0)
NX_PQ(int, PQsendQueryPrepared,
      (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues, const int* paramLengths,
       const int* paramFormats, int resultFormat),
      (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat), 0)
NX_PQ(PGresult*, PQgetResult, (PGconn * conn), (conn), nullptr)
NX_PQ(int, PQenterPipelineMode, (PGconn * conn), (conn), 0)
NX_PQ(int, PQexitPipelineMode, (PGconn * conn), (conn), 0)
NX_PQ(int, PQpipelineSync, (PGconn * conn), (conn), 0)
NX_PQ(void, PQclear, (PGresult * res), (res), void())
NX_PQ(ExecStatusType, PQresultStatus, (const PGresult* res), (res), PGRES_FATAL_ERROR)
NX_PQ(char*, PQresultErrorMessage, (const PGresult* res), (res), notLoaded)
NX_PQ(char*, PQresultErrorField, (const PGresult* res, int fieldcode), (res, fieldcode), nullptr)
NX_PQ(int, PQntuples, (const PGresult* res), (res), 0)
NX_PQ(char*, PQgetvalue, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num), nullptr)
NX_PQ(int, PQgetlength, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num), 0)
NX_PQ(int, PQgetisnull, (const PGresult* res, int tup_num, int field_num), (res, tup_num, field_num), 1)

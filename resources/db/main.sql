CREATE TABLE "ACCESOS" (
  "IDAGENDA" INTEGER NOT NULL,
  "IDUSUARIO" INTEGER NOT NULL,
  PRIMARY KEY ("IDAGENDA","IDUSUARIO")
);
---------------------------------------------------
CREATE TABLE "AGENDAS" (
  "ID" INTEGER NOT NULL,
  "DIA1" SMALLINT,
  "D1MI" TIMESTAMP,
  "D1MF" TIMESTAMP,
  "D1MINT" CHAR(2),
  "D1TI" TIMESTAMP,
  "D1TF" TIMESTAMP,
  "D1TINT" CHAR(2),
  "DIA2" SMALLINT,
  "D2MI" TIMESTAMP,
  "D2MF" TIMESTAMP,
  "D2MINT" CHAR(2),
  "D2TI" TIMESTAMP,
  "D2TF" TIMESTAMP,
  "D2TINT" CHAR(2),
  "DIA3" SMALLINT,
  "D3MI" TIMESTAMP,
  "D3MF" TIMESTAMP,
  "D3MINT" CHAR(2),
  "D3TI" TIMESTAMP,
  "D3TF" TIMESTAMP,
  "D3TINT" CHAR(2),
  "DIA4" SMALLINT,
  "D4MI" TIMESTAMP,
  "D4MF" TIMESTAMP,
  "D4MINT" CHAR(2),
  "D4TI" TIMESTAMP,
  "D4TF" TIMESTAMP,
  "D4TINT" CHAR(2),
  "DIA5" SMALLINT,
  "D5MI" TIMESTAMP,
  "D5MF" TIMESTAMP,
  "D5MINT" CHAR(2),
  "D5TI" TIMESTAMP,
  "D5TF" TIMESTAMP,
  "D5TINT" CHAR(2),
  "DIA6" SMALLINT,
  "D6MI" TIMESTAMP,
  "D6MF" TIMESTAMP,
  "D6MINT" CHAR(2),
  "D6TI" TIMESTAMP,
  "D6TF" TIMESTAMP,
  "D6TINT" CHAR(2),
  "DIA7" SMALLINT,
  "D7MI" TIMESTAMP,
  "D7MF" TIMESTAMP,
  "D7MINT" CHAR(2),
  "D7TI" TIMESTAMP,
  "D7TF" TIMESTAMP,
  "D7TINT" CHAR(2),
  "OBS" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  "TIPOH" CHAR(1),
  "USUWAGENDA" VARCHAR(30),
  "PWDWAGENDA" VARCHAR(30),
  "SWWAGENDA" CHAR(1),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "APUNTES" (
  "ID" INTEGER NOT NULL,
  "IDAGENDA" INTEGER NOT NULL,
  "FECHA" TIMESTAMP,
  "HORAINI" CHAR(2),
  "MININI" CHAR(2),
  "HISTORIA" INTEGER,
  "NOMBRE" VARCHAR(30) DEFAULT '',
  "APP1" VARCHAR(30) DEFAULT '',
  "APP2" VARCHAR(30) DEFAULT '',
  "MOVIL" VARCHAR(30),
  "TELEFONO" VARCHAR(30),
  "OBS" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  "PRIMERA" CHAR(1),
  "SEGURO" INTEGER,
  "TIEMPO" SMALLINT,
  "SMSENVIADO" SMALLINT,
  "USRINS" INTEGER,
  "FECINS" TIMESTAMP,
  "USRMOD" INTEGER,
  "FECMOD" TIMESTAMP,
  "EMAIL" VARCHAR(50),
  "EMAILENVIADO" SMALLINT,
  "MOTIVOC" VARCHAR(90),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "APUNTESNOMBRES" (
  "VALOR" VARCHAR(30) NOT NULL,
  "CAMPO" CHAR(1) NOT NULL
);
---------------------------------------------------
CREATE TABLE "CIECAP" (
    "ID" INTEGER NOT NULL,
    "TIPO" CHAR(1),
    "CAPITULO" SMALLINT NOT NULL,
    "DESC" VARCHAR(200),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CIESEC" (
    "ID" INTEGER NOT NULL,
    "TIPO" CHAR(1),
    "CAPITULO" SMALLINT NOT NULL,
    "SECCION" SMALLINT NOT NULL,
    "DESC" VARCHAR(200),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CIEDIA" (
    "ID" INTEGER NOT NULL,
    "TIPO" CHAR(1),
    "CODIGO" VARCHAR(10) NOT NULL,
    "CAPITULO" SMALLINT NOT NULL,
    "SECCION" SMALLINT NOT NULL,
    "DESC" VARCHAR(300) NOT NULL,
    "DESCLIMPIO" VARCHAR(300),
    "NUM" CHAR(1),
    "NUMMIN" INTEGER,
    "NUMMAX" INTEGER,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CIEPAX" (
    "ID" INTEGER NOT NULL,
    "HISTORIA" INTEGER NOT NULL,
    "IDVIS" INTEGER NOT NULL,
    "FECHA" TIMESTAMP,
    "USUARIO" INTEGER NOT NULL,
    "CODDIAG" VARCHAR(10) NOT NULL,
    "NUM" INTEGER,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "COBCAB" (
  "ID" INTEGER NOT NULL,
  "IDEMP" INTEGER NOT NULL,
  "IDSEG" INTEGER NOT NULL,
  "FECHA" DATE,
  "OBS" VARCHAR(120),
  "IMPORTE" NUMERIC(10,2) DEFAULT 0,
  "IMPORTEINC" NUMERIC(8,2),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "COBLIN" (
  "ID" INTEGER NOT NULL,
  "IDCAB" INTEGER NOT NULL,
  "IDFRA" INTEGER NOT NULL,
  "SERIE" VARCHAR(6),
  "FACTURA" INTEGER NOT NULL,
  "IMPORTE" NUMERIC(8,2),
  "IMPORTEINC" NUMERIC(8,2),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CONFIG" (
  "ID" INTEGER NOT NULL,
  "FONTNAME" VARCHAR(35),
  "FONTSIZE" SMALLINT,
  "FONTBOLD" SMALLINT,
  "FONTITALIC" SMALLINT,
  "FONTUNDERLINE" SMALLINT,
  "FONTSTRIKEOUT" SMALLINT,
  "TFONTNAME" VARCHAR(35),
  "TFONTSIZE" SMALLINT,
  "TFONTBOLD" SMALLINT,
  "TFONTITALIC" SMALLINT,
  "TFONTUNDERLINE" SMALLINT,
  "TFONTSTRIKEOUT" SMALLINT,
  "DISTRO" VARCHAR(250),
  "PIE" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  "LOGO" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  "PWDADM" VARCHAR(128),
  "SMSUSU" VARCHAR(100),
  "SMSPWD" VARCHAR(100),
  "SMSPRO" SMALLINT,
  "PWDZIP" VARCHAR(70),
  "UACMAXTRY" SMALLINT,
  "UACMINLONG" SMALLINT,
  "UACPWDTIMEOUT" SMALLINT,
  "UACSWLETRAS" CHAR(1),
  "UACSWNUM" CHAR(1),
  "UACSWSIM" CHAR(1),
  "UACSWPWDNOREPEAT" CHAR(1),
  "SEG_VISITAS_BORRAR" SMALLINT,
  "SEG_VISITAS_MODIFICAR" SMALLINT,
  "SEG_PARRAFO_MODIFICAR" SMALLINT,
  "SEG_OBS_MODIFICAR" SMALLINT,
  "SEG_DOC_BORRAR" SMALLINT,
  "LOPD" CHAR(1),
  "WAGENDAURL" VARCHAR(100),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CONFIG2" (
  "ID" INTEGER NOT NULL,
  "EMP" INTEGER,
  "USU" INTEGER,
  "OPCION" VARCHAR(30) NOT NULL,
  "OPCIONI" INTEGER,
  "VALORC" VARCHAR(100),
  "VALORI" INTEGER,
  "VALORD" TIMESTAMP,
  "VALORN" NUMERIC(10,2),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CPDATOS" (
  "ID" INTEGER NOT NULL,
  "TABLA" VARCHAR(30) NOT NULL,
  "ID1" INTEGER NOT NULL,
  "ID2" INTEGER NOT NULL,
  "ID3" INTEGER NOT NULL,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CPM1" (
  "ID" INTEGER NOT NULL,
  "TABLA" VARCHAR(30) NOT NULL,
  "NOMBRE" VARCHAR(50) NOT NULL,
  "TIPO" SMALLINT,
  "CAMPO" VARCHAR(10),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "CPM2" (
  "ID" INTEGER NOT NULL,
  "IDREL" INTEGER NOT NULL,
  "TEXTO" VARCHAR(50),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "DATOSFACTURA" (
  "IDFRA" INTEGER NOT NULL,
  "NOMBRE" VARCHAR(50),
  "DIRECCION" VARCHAR(50),
  "DIRECCION2" VARCHAR(50),
  "POBLACION" VARCHAR(50),
  "CP" CHAR(5),
  "PROVINCIA" VARCHAR(30),
  "NIF" VARCHAR(20),
  PRIMARY KEY ("IDFRA")
);
---------------------------------------------------
CREATE TABLE "EMAILLOG" (
  "ID" INTEGER NOT NULL,
  "IDAPUNTE" INTEGER NOT NULL,
  "FECHA" TIMESTAMP,
  "EMAILTO" VARCHAR(50),
  "EMAILTXT" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  "LOG" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "EMPRESAS" (
  "ID" INTEGER NOT NULL,
  "NOMBRE" VARCHAR(50),
  "DIRECCION" VARCHAR(50),
  "DIRECCION2" VARCHAR(50),
  "POBLACION" VARCHAR(50),
  "CP" CHAR(5),
  "PROVINCIA" VARCHAR(30),
  "TELEFONO" VARCHAR(30),
  "FAX" VARCHAR(30),
  "EMAIL" VARCHAR(50),
  "NIF" VARCHAR(20),
  "OBS" BLOB SUB_TYPE 0,
  "SERIE" VARCHAR(6),
  "COLORI" INTEGER,
  "PREDETERMINADA" CHAR(1),
  "IRPFSW" VARCHAR(1),
  "IRPFPOR" NUMERIC(5,2),
  "LOPDTXT" BLOB SUB_TYPE 0,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "FAVFORMU" (
    "ID" INTEGER NOT NULL,
    "NOMBRE" VARCHAR(80),
    "IDFORM" INTEGER,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "FAVORITOS" (
    "NOMFORM" VARCHAR(255),
    "NOMCONFIG" VARCHAR(255),
    "NOMOBJECT" VARCHAR(255),
    "NUM" INTEGER,
    "BOOL" CHAR(1),
    "FECHA" TIMESTAMP,
    "TEXTO" VARCHAR(255)
);
---------------------------------------------------
CREATE TABLE "FORMASPAGO" (
  "ID" INTEGER NOT NULL,
  "NOMBRE" VARCHAR(30),
  "TIPO" VARCHAR(1),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "FORMULARIOS" (
    "ID" INTEGER NOT NULL,
    "NOMBRE" VARCHAR(90),
    "TEXTO" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
    "PIE" CHAR(1),
    "TIPO" VARCHAR(35),
    "LOGO" CHAR(1),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "FRACAB" (
  "ID" INTEGER NOT NULL,
  "IDEMPRESA" INTEGER NOT NULL,
  "IDSEGURO" INTEGER NOT NULL,
  "IDVISITA" INTEGER NOT NULL,
  "SERIE" VARCHAR(6),
  "FACTURA" INTEGER,
  "FECHA" DATE,
  "BIMP1" NUMERIC(8,2),
  "IRPFIMP" NUMERIC(8,2),
  "IRPFPOR" NUMERIC(5,2),
  "IMPORTE" NUMERIC(8,2),
  "RECT" CHAR(1),
  "SERIER" VARCHAR(6),
  "FACTURAR" INTEGER,
  "OBS" BLOB SUB_TYPE 0,
  "IMPCOBRADO" NUMERIC(8,2),
  "IMPCOBRADOINC" NUMERIC(8,2),
  "NUMCOBRO" INTEGER,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "FRALIN" (
  "ID" INTEGER NOT NULL,
  "IDFRA" INTEGER NOT NULL,
  "IDVISITA" INTEGER NOT NULL,
  "CODSER" VARCHAR(10),
  "CANT" SMALLINT,
  "PVP" NUMERIC(8,2),
  "IDMEDICO" INTEGER NOT NULL,
  "IDEMPRESA" INTEGER NOT NULL,
  "OBS" VARCHAR(100),
  "FACTURARA" CHAR(1),
  "FECHA" DATE,
  "FORMAP" SMALLINT,
  "BAREMO" INTEGER DEFAULT 0 NOT NULL,
  "TARIFA" INTEGER DEFAULT 0 NOT NULL,
  "COPAGOPVP" NUMERIC(8,2),
  "COPAGOPOR" SMALLINT,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "HISTCLICAB" (
    "ID" INTEGER NOT NULL,
    "NOMBRE" VARCHAR(80),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "HONORARIOS" (
  "ID" INTEGER NOT NULL,
  "IDMED" INTEGER,
  "IDSEG" INTEGER,
  "CODIGO" VARCHAR(10),
  "PORCEN" INTEGER,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "HISTCLILIN" (
    "ID" INTEGER NOT NULL,
    "IDCAB" INTEGER NOT NULL,
    "PARRAFO" INTEGER NOT NULL,
    "ORDEN" SMALLINT NOT NULL,
    "TIPO" SMALLINT NOT NULL,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "HORARIOSA" (
  "ID" INTEGER NOT NULL,
  "AGENDA" INTEGER NOT NULL,
  "FECHA" DATE,
  "D1MI" TIMESTAMP,
  "D1MF" TIMESTAMP,
  "D1MINT" CHAR(2),
  "D1TI" TIMESTAMP,
  "D1TF" TIMESTAMP,
  "D1TINT" CHAR(2),
  "VIENE" CHAR(1),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "IMPRESOSCAB" (
    "ID" INTEGER NOT NULL,
    "NOMBRE" VARCHAR(50),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "IMPRESOSLIN" (
    "ID" INTEGER NOT NULL,
    "IDCAB" INTEGER NOT NULL,
    "PARRAFO" INTEGER NOT NULL,
    "ORDEN" SMALLINT,
    "NPAGE" CHAR(1),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "INFORMESCAB" (
    "ID" INTEGER NOT NULL,
    "NOMBRE" VARCHAR(50),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "INFORMESLIN" (
    "ID" INTEGER NOT NULL,
    "IDCAB" INTEGER NOT NULL,
    "PARRAFO" INTEGER NOT NULL,
    "ORDEN" SMALLINT,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "MEDICOS" (
  "ID" INTEGER NOT NULL,
  "NOMBRE" VARCHAR(50),
  "ACTIVO" CHAR(1),
  "COLEGIADO" VARCHAR(20),
  "CONTRAS" VARCHAR(128),
  "USUARIO" VARCHAR(8),
  "TIPO" CHAR(1),
  "DNI" VARCHAR(12),
  "ESPECIALIDAD" VARCHAR(35),
  "PERMISOS" CHAR(10),
  "UACPWD2" VARCHAR(128),
  "UACPWD3" VARCHAR(128),
  "UACPWD4" VARCHAR(128),
  "UACPWD5" VARCHAR(128),
  "UACPWDFECHA" TIMESTAMP,
  "BLOQUEADO" CHAR(1),
  "SINAGENDA" CHAR(1),
  "IDINFORME" INTEGER,
  "IDIMPRESO" INTEGER,
  "IDHISTCLI" INTEGER,
  "LOPDSW" CHAR(1),
  "LOPDTXT" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "MENUSU" (
  "IDUSU" INTEGER NOT NULL,
  "OPCION" VARCHAR(30) NOT NULL,
  "DESACTIVADO" CHAR(1),
  PRIMARY KEY ("IDUSU","OPCION")
);
---------------------------------------------------
CREATE TABLE "PACIENTES" (
  "HISTORIA" INTEGER NOT NULL,
  "NOMBRE" VARCHAR(30) DEFAULT '',
  "APP1" VARCHAR(30) DEFAULT '',
  "APP2" VARCHAR(30) DEFAULT '',
  "FNACI" DATE,
  "SEXO" CHAR(1),
  "GS1" CHAR(2),
  "GS2" CHAR(1),
  "DNI" VARCHAR(15),
  "PROFESION" VARCHAR(30),
  "DIRECCION" VARCHAR(50),
  "DIRECCION2" VARCHAR(50),
  "POBLACION" VARCHAR(50),
  "CP" CHAR(5),
  "PROVINCIA" VARCHAR(30),
  "TELEFONO" VARCHAR(30),
  "MOVIL" VARCHAR(30),
  "EMAIL" VARCHAR(50),
  "SEGURO" INTEGER,
  "POLIZA" VARCHAR(50),
  "TARIFA" INTEGER,
  "LOPD" CHAR(1) DEFAULT 'N',
  "LOPDNO" CHAR(1) DEFAULT 'N',
  "DESACTIVADO" CHAR(1) DEFAULT 'N',
  "ALER" BLOB SUB_TYPE 0,
  "OBS" BLOB SUB_TYPE 0,
  "FOTO" BLOB SUB_TYPE 0,
  "IDETIQUETA" INTEGER,
  "APELLIDOS" VARCHAR(61),
  "APPNOM" VARCHAR(93),
  PRIMARY KEY ("HISTORIA")
);
---------------------------------------------------
CREATE TABLE "PARRAFOS" (
    "ID" INTEGER NOT NULL,
    "NOMBRE" VARCHAR(50),
    "RECUPERA" CHAR(1),
    "ALER" CHAR(1),
    "MEMO" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "PARRAFOSPERS" (
    "IDMED" INTEGER NOT NULL,
    "IDPAR" INTEGER NOT NULL,
    PRIMARY KEY ("IDMED", "IDPAR")
);
---------------------------------------------------
CREATE TABLE "PAXMED" (
  "IDPAX" INTEGER NOT NULL,
  "IDMED" INTEGER NOT NULL,
  "FECHA" TIMESTAMP,
  PRIMARY KEY ("IDPAX","IDMED")
);
---------------------------------------------------
CREATE TABLE "PERSONALIZADO" (
    "ID" INTEGER NOT NULL,
    "TIPO" VARCHAR(3),
    "IDMED" INTEGER,
    "IDOBJ" INTEGER,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "PLANTILLAS" (
    "ID" INTEGER NOT NULL,
    "IDPARRAFO" INTEGER NOT NULL,
    "NOMBRE" VARCHAR(90),
    "ORDEN" SMALLINT,
    "TEXTO" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "RESULTADOS" (
    "ID" INTEGER NOT NULL,
    "VISITA" INTEGER NOT NULL,
    "MEDICO" INTEGER NOT NULL,
    "PARRAFO" INTEGER NOT NULL,
    "FECHA" TIMESTAMP,
    "ACTIVO" CHAR(1),
    "MEMO" BLOB SUB_TYPE 0 SEGMENT SIZE 80,
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "SEGUROS" (
  "ID" INTEGER NOT NULL,
  "NOMBRE" VARCHAR(50),
  "DIRECCION" VARCHAR(50),
  "DIRECCION2" VARCHAR(50),
  "POBLACION" VARCHAR(50),
  "CP" CHAR(5),
  "PROVINCIA" VARCHAR(30),
  "TELEFONO" VARCHAR(30),
  "FAX" VARCHAR(30),
  "EMAIL" VARCHAR(50),
  "CONTACTO" VARCHAR(50),
  "NIF" VARCHAR(20),
  "OBS" BLOB SUB_TYPE 0,
  "FORMAP" SMALLINT,
  "AGCOLOR" INTEGER,
  "AGDIAS" INTEGER DEFAULT 0 NOT NULL,
  "COPAGO" CHAR(1),
  "PORCENTAJE" INTEGER,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "SERVICIOCIA" (
  "ID" INTEGER NOT NULL,
  "CIA" INTEGER NOT NULL,
  "TARIFA" INTEGER DEFAULT 0 NOT NULL,
  "CODIGO" VARCHAR(10) NOT NULL,
  "NOMBRE" VARCHAR(80),
  "CODIGOEXT" VARCHAR(20),
  "PRECIO" NUMERIC(8,2),
  "PORCENTAJE" INTEGER,
  PRIMARY KEY ("ID"),
  CONSTRAINT "UN_SERVICIOCIA_CIATARCOD" UNIQUE ("CIA", "TARIFA", "CODIGO")
);
---------------------------------------------------
CREATE TABLE "SERVICIOS" (
  "ID" INTEGER NOT NULL,
  "CODIGO" VARCHAR(10) NOT NULL,
  "NOMBRE" VARCHAR(80),
  PRIMARY KEY ("ID"),
  CONSTRAINT "UN_SERVICIOS_CODIGO" UNIQUE ("CODIGO")
);
---------------------------------------------------
CREATE TABLE "SMSLOG" (
  "ID" INTEGER NOT NULL,
  "TIPO" VARCHAR(5),
  "IDTIPO1" INTEGER,
  "IDTIPO2" INTEGER,
  "IDTIPO3" INTEGER,
  "FECHA" TIMESTAMP,
  "MOVIL" VARCHAR(15),
  "TEXTO" VARCHAR(300),
  "RESULTADO" VARCHAR(300),
  "REMITENTE" VARCHAR(12),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "SMSPLAN" (
  "ID" INTEGER NOT NULL,
  "NOMBRE" VARCHAR(80),
  "TEXTO" VARCHAR(300),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "TARIFAS" (
  "ID" INTEGER NOT NULL,
  "CIA" INTEGER DEFAULT 0 NOT NULL,
  "NOMBRE" VARCHAR(80),
  "COPAGO" CHAR(1),
  "PORCENTAJE" INTEGER,
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "TECLASTXT2" (
    "ID" INTEGER NOT NULL,
    "IDMEDICO" INTEGER NOT NULL,
    "TECLA" CHAR(1) NOT NULL,
    "TXT" VARCHAR(255),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "VISITAS" (
    "ID" INTEGER NOT NULL,
    "HISTORIA" INTEGER NOT NULL,
    "FECHA" TIMESTAMP,
    "MEDICO" INTEGER NOT NULL,
    "SEGURO" INTEGER,
    "POLIZA" VARCHAR(50),
    "TARIFA" INTEGER,
    "VISTO" CHAR(1),
    "MOTIVOC" VARCHAR(90),
    "OBS" BLOB SUB_TYPE 0,
    "USRINS" INTEGER,
    "FECINS" TIMESTAMP,
    "USRMOD" INTEGER,
    "FECMOD" TIMESTAMP,
    "COPAGOCIA" INTEGER,
    "COPAGOPOLIZA" VARCHAR(50),
    PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE TABLE "WAGENDA" (
  "ID" INTEGER NOT NULL,
  "IDAGENDA" INTEGER NOT NULL,
  "IDAPU" INTEGER NOT NULL,
  "ACCION" CHAR(1),
  "FECHA" TIMESTAMP,
  "FECSINC" TIMESTAMP,
  "USUARIO" INTEGER,
  "STATUS" INTEGER,
  "TEXTO" VARCHAR(512),
  PRIMARY KEY ("ID")
);
---------------------------------------------------
CREATE INDEX APUNTES_APP1 ON APUNTES (APP1);
---------------------------------------------------
CREATE INDEX APUNTES_APP2 ON APUNTES (APP2);
---------------------------------------------------
CREATE INDEX APUNTES_IDAGFEC ON APUNTES (IDAGENDA, FECHA);
---------------------------------------------------
CREATE INDEX APUNTESNOMBRES_VALOR ON APUNTESNOMBRES (VALOR, CAMPO);
---------------------------------------------------
CREATE UNIQUE INDEX CIEDIA_CODIGO ON CIEDIA (CODIGO);
---------------------------------------------------
CREATE INDEX CIEPAX_CODDIAG ON CIEPAX (CODDIAG);
---------------------------------------------------
CREATE INDEX CIEPAX_IDVIS ON CIEPAX (IDVIS);
---------------------------------------------------
CREATE INDEX CIEPAX_HISTORIA ON CIEPAX (HISTORIA);
---------------------------------------------------
CREATE INDEX COBLIN_IDCAB ON COBLIN (IDCAB);
---------------------------------------------------
CREATE INDEX COBLIN_IDFRA ON COBLIN (IDFRA);
---------------------------------------------------
CREATE INDEX CPDATOS_T1 ON CPDATOS (TABLA, ID1);
---------------------------------------------------
CREATE INDEX EMAILLOG_IDAPUNTE ON EMAILLOG (IDAPUNTE);
---------------------------------------------------
CREATE INDEX FRACAB_IDVISITA ON FRACAB (IDVISITA);
---------------------------------------------------
CREATE INDEX FRACAB_SERIEFACTURA ON FRACAB (SERIE, FACTURA);
---------------------------------------------------
CREATE INDEX FRALIN_IDFRA ON FRALIN (IDFRA);
---------------------------------------------------
CREATE INDEX FRALIN_IDVISITA ON FRALIN (IDVISITA);
---------------------------------------------------
CREATE INDEX HONORARIOS_MS ON HONORARIOS (IDMED, IDSEG);
---------------------------------------------------
CREATE INDEX HORARIOSA_AGFEC ON HORARIOSA (AGENDA, FECHA);
---------------------------------------------------
CREATE INDEX PACIENTES_APPNOM ON PACIENTES (APPNOM);
---------------------------------------------------
CREATE INDEX PACIENTES_APPNOM_AI ON PACIENTES COMPUTED BY (APPNOM COLLATE UNICODE_CI_AI);
---------------------------------------------------
CREATE DESCENDING INDEX PACIENTES_HISTORIA_DESC ON PACIENTES (HISTORIA);
---------------------------------------------------
CREATE INDEX VISITAS_FECHA ON VISITAS (FECHA);
---------------------------------------------------
CREATE DESCENDING INDEX VISITAS_FECHA_DESC ON VISITAS (FECHA);
---------------------------------------------------
CREATE INDEX VISITAS_HISTFECHA ON VISITAS (HISTORIA, FECHA);
---------------------------------------------------
CREATE DESCENDING INDEX VISITAS_ID_DESC ON VISITAS (ID);
---------------------------------------------------
ALTER TABLE "HISTCLILIN" ADD CONSTRAINT "HISTCLILIN_HISTCLICAB" FOREIGN KEY ("IDCAB") REFERENCES "HISTCLICAB" ("ID") ON DELETE CASCADE;
---------------------------------------------------
ALTER TABLE "IMPRESOSLIN" ADD CONSTRAINT "IMPLIN_IMPCAB" FOREIGN KEY ("IDCAB") REFERENCES "IMPRESOSCAB" ("ID") ON DELETE CASCADE;
---------------------------------------------------
ALTER TABLE "INFORMESLIN" ADD CONSTRAINT "INFLIN_INFCAB" FOREIGN KEY ("IDCAB") REFERENCES "INFORMESCAB" ("ID") ON DELETE CASCADE;
---------------------------------------------------
ALTER TABLE "PLANTILLAS" ADD CONSTRAINT "PLAN_PARR" FOREIGN KEY ("IDPARRAFO") REFERENCES "PARRAFOS" ("ID") ON DELETE CASCADE;
---------------------------------------------------
ALTER TABLE "RESULTADOS" ADD CONSTRAINT "RES_VIS" FOREIGN KEY ("VISITA") REFERENCES "VISITAS" ("ID") ON DELETE CASCADE;
---------------------------------------------------
ALTER TABLE "VISITAS" ADD CONSTRAINT "VIS_PAC" FOREIGN KEY ("HISTORIA") REFERENCES "PACIENTES" ("HISTORIA") ON DELETE CASCADE;
---------------------------------------------------
CREATE GENERATOR "IDAPUNTES";
---------------------------------------------------
CREATE GENERATOR "IDCABIMPRESOS";
---------------------------------------------------
CREATE GENERATOR "IDCABINFORMES";
---------------------------------------------------
CREATE GENERATOR "IDCIECAP";
---------------------------------------------------
CREATE GENERATOR "IDCIESEC";
---------------------------------------------------
CREATE GENERATOR "IDCIEDIA";
---------------------------------------------------
CREATE GENERATOR "IDCIEPAX";
---------------------------------------------------
CREATE GENERATOR "IDCOBCAB";
---------------------------------------------------
CREATE GENERATOR "IDCOBLIN";
---------------------------------------------------
CREATE GENERATOR "IDCONFIG";
---------------------------------------------------
CREATE GENERATOR "IDCPDATOS";
---------------------------------------------------
CREATE GENERATOR "IDCPM1";
---------------------------------------------------
CREATE GENERATOR "IDCPM2";
---------------------------------------------------
CREATE GENERATOR "IDEMAILLOG";
---------------------------------------------------
CREATE GENERATOR "IDEMPRESAS";
---------------------------------------------------
CREATE GENERATOR "IDFAVFORMU";
---------------------------------------------------
CREATE GENERATOR "IDFORMASPAGO";
---------------------------------------------------
CREATE GENERATOR "IDFORMULARIOS";
---------------------------------------------------
CREATE GENERATOR "IDFRACAB";
---------------------------------------------------
CREATE GENERATOR "IDFRALIN";
---------------------------------------------------
CREATE GENERATOR "IDHISTCLICAB";
---------------------------------------------------
CREATE GENERATOR "IDHISTCLILIN";
---------------------------------------------------
CREATE GENERATOR "IDHISTORIA";
---------------------------------------------------
CREATE GENERATOR "IDHONORARIOS";
---------------------------------------------------
CREATE GENERATOR "IDHORARIOSA";
---------------------------------------------------
CREATE GENERATOR "IDLINIMPRESOS";
---------------------------------------------------
CREATE GENERATOR "IDLININFORMES";
---------------------------------------------------
CREATE GENERATOR "IDMEDICO";
---------------------------------------------------
CREATE GENERATOR "IDPARRAFOS";
---------------------------------------------------
CREATE GENERATOR "IDPERSONALIZADO";
---------------------------------------------------
CREATE GENERATOR "IDPLANTILLA";
---------------------------------------------------
CREATE GENERATOR "IDRESULTADOS";
---------------------------------------------------
CREATE GENERATOR "IDSEGUROS";
---------------------------------------------------
CREATE GENERATOR "IDSERVICIOCIA";
---------------------------------------------------
CREATE GENERATOR "IDSERVICIOS";
---------------------------------------------------
CREATE GENERATOR "IDSMSLOG";
---------------------------------------------------
CREATE GENERATOR "IDSMSPLAN";
---------------------------------------------------
CREATE GENERATOR "IDTARIFAS";
---------------------------------------------------
CREATE GENERATOR "IDTECLASTXT";
---------------------------------------------------
CREATE GENERATOR "IDVISITAS";
---------------------------------------------------
CREATE GENERATOR "IDWAGENDA";
---------------------------------------------------
CREATE VIEW "VW_SERCIA" (
"CIA",
"TARIFA",
"CODIGO",
"NOMCOM",
"CODIGOEXT",
"PRECIO",
"NOMGEN"
) AS
SELECT SC.CIA,SC.TARIFA,SC.CODIGO,SC.NOMBRE,SC.CODIGOEXT,SC.PRECIO,SS.NOMBRE AS NOMGEN FROM SERVICIOCIA SC
LEFT OUTER JOIN SERVICIOS SS
ON SC.CODIGO=SS.CODIGO;
---------------------------------------------------
CREATE TRIGGER APUNTES_NOMBRES FOR APUNTES AFTER INSERT OR UPDATE AS
BEGIN
  IF (NEW.NOMBRE > '' AND NEW.NOMBRE IS DISTINCT FROM OLD.NOMBRE AND
      NOT EXISTS (SELECT 1 FROM APUNTESNOMBRES WHERE VALOR = NEW.NOMBRE AND CAMPO = 'N')) THEN
    INSERT INTO APUNTESNOMBRES (VALOR, CAMPO) VALUES (NEW.NOMBRE, 'N');
  IF (NEW.APP1 > '' AND NEW.APP1 IS DISTINCT FROM OLD.APP1 AND
      NOT EXISTS (SELECT 1 FROM APUNTESNOMBRES WHERE VALOR = NEW.APP1 AND CAMPO = 'A')) THEN
    INSERT INTO APUNTESNOMBRES (VALOR, CAMPO) VALUES (NEW.APP1, 'A');
  IF (NEW.APP2 > '' AND NEW.APP2 IS DISTINCT FROM OLD.APP2 AND
      NOT EXISTS (SELECT 1 FROM APUNTESNOMBRES WHERE VALOR = NEW.APP2 AND CAMPO = 'A')) THEN
    INSERT INTO APUNTESNOMBRES (VALOR, CAMPO) VALUES (NEW.APP2, 'A');
END;
